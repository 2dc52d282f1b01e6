#include "net/gms_sock.h"

#include "core/app/mv_report.h"

CGMSSock* g_gmsSock = nullptr;
CGMSSock::CGMSSock() { MVReport::outputText("CGMSSock::CGMSSock(): begin.\n"); }
void CGMSSock::poll() {}
