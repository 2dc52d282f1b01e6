// The link to the local messenger program.
#pragma once
#include <memory>

class CGMSSock {
  public:
    CGMSSock();
    void poll();
};
extern std::unique_ptr<CGMSSock> g_gmsSock;
