#include "net/client_sock.h"

#include "core/app/mv_report.h"

std::unique_ptr<CClientSock> g_clientSock;
std::unique_ptr<CNetInfo> g_netInfo;

CClientSock::CClientSock() { MVReport::outputText("CClientSock::CClientSock(): begin.\n"); }
CClientSock::~CClientSock() = default;

bool CClientSock::sendPacket(const uint8_t* message, size_t length) {
    if (!message || length == 0) return false;
    if (length > kBufferSize - send_.size()) {
        MVReport::warning("CClientSock::sendPacket: send buffer full, message 0x%02x dropped.\n", message[0]);
        return false;
    }
    send_.insert(send_.end(), message, message + length);
    return true;
}

void CClientSock::poll() {}

CNetInfo::CNetInfo() { MVReport::outputText("CNetInfo::CNetInfo(): begin.\n"); }
