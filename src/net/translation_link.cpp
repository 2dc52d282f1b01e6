#include "net/translation_link.h"

namespace LanguageTranslationServer::Packet {
void update() {}
}  // namespace LanguageTranslationServer::Packet
