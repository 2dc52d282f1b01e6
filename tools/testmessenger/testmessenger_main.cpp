// The messenger stand-in as a program, started by the client's launch: "-U:id@host", "-O:port",
// "-D:language" and optionally "-Q:"; the password and the launch's token come on standard input,
// one line each. It keeps its store in "messenger" under its working folder (the client's folder)
// and runs until its starter ends or it is ended.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"
#include "testmessenger/test_messenger.h"

int main(int argc, char** argv) {
    testmessenger::Options options;
    std::string error;
    if (!testmessenger::ParseArguments(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "testmessenger: %s\n", error.c_str());
        return 2;
    }
    if (!std::getline(std::cin, options.password) || !std::getline(std::cin, options.token)) {
        std::fprintf(stderr, "testmessenger: the password and the token are expected on standard input\n");
        return 2;
    }
    if (options.password.empty() || options.token.size() != 32) {
        std::fprintf(stderr, "testmessenger: an empty password or a malformed token\n");
        return 2;
    }
    options.folder = "messenger";
    testmessenger::TestMessenger messenger;
    if (!messenger.start(options)) {
        std::fprintf(stderr, "testmessenger: %s\n", messenger.error().c_str());
        return 1;
    }
    platform::Clock& clock = platform::GetClock();
    const uint32_t start = clock.TickCount();
    // A client that ended without ending its messenger leaves it to another parent: it ends too.
    const int parent = platform::ParentProcessId();
    while (platform::ParentProcessId() == parent) {
        messenger.poll(clock.TickCount() - start);
        clock.SleepMs(5);
    }
    return 0;
}
