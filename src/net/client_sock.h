// The one connection to the login or game server, reached by every sender. So far it queues what
// is sent into its 64 KB send buffer; connecting, sending and receiving come with the protocol.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CClientSock {
  public:
    static constexpr size_t kBufferSize = 65536;
    CClientSock();
    ~CClientSock();
    // Append one message to the send buffer; false (and logged) when it does not fit.
    bool sendPacket(const uint8_t* message, size_t length);
    void poll();
    bool isConnected() const { return connected_; }
    bool isGamePhase() const { return gamePhase_; }
    const std::vector<uint8_t>& pendingSend() const { return send_; }
    void clearPendingForTest() { send_.clear(); }
    void setGamePhaseForTest(bool on) { gamePhase_ = on; }

  private:
    std::vector<uint8_t> send_;
    bool connected_ = false;
    bool gamePhase_ = false;
};

// Made at start-up, freed at shutdown (null outside that span).
extern std::unique_ptr<CClientSock> g_clientSock;

// The network library object.
class CNetInfo {
  public:
    CNetInfo();
};
extern std::unique_ptr<CNetInfo> g_netInfo;
