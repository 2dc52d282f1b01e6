// The link to the local messenger program.
#pragma once
#include <memory>

class CGMSSock {
  public:
    CGMSSock();
    void poll();
    // The link is not made yet, so the main loop never waits for it.
    bool isConnected() const { return false; }
};
extern std::unique_ptr<CGMSSock> g_gmsSock;
