#include "world/weather_manager.h"

#include "core/app/mv_report.h"

namespace WeatherManager {
void startup() { MVReport::outputText("WeatherManager::startup: begin.\n"); }
void shutdown() { MVReport::outputText("WeatherManager::shutdown: begin.\n"); }
void Update() {}
}  // namespace WeatherManager
