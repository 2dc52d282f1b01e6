// The link to the local messenger program.
#pragma once

class CGMSSock {
  public:
    CGMSSock();
    void poll();
};
extern CGMSSock* g_gmsSock;
