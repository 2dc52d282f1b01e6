// The server's open target request: its type, the cursor id and the flag that the target reply
// echoes. Protocol state, as the pending prompt is: the request handlers set it, the reply
// builder reads it, and the targeting state of the world clears the flag when a reply ends.
#pragma once
#include <cstdint>

struct TargetRequest {
    uint8_t type = 0;  // 1: a location may be picked (land counts); 0 an object
    uint32_t cursorId = 0;
    uint8_t flag = 0;  // 1 harmful, 2 beneficial (the notoriety confirmations)
};
TargetRequest& CurrentTargetRequest();
