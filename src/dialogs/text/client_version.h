// The client's version line, shown on the system-message stack.
#pragma once

extern const char* const kClientVersionText;
void ShowClientVersion();
