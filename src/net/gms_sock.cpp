#include "net/gms_sock.h"

#include "core/app/mv_report.h"

std::unique_ptr<CGMSSock> g_gmsSock;
CGMSSock::CGMSSock() { MVReport::outputText("CGMSSock::CGMSSock(): begin.\n"); }
void CGMSSock::poll() {}
