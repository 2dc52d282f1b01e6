/*
 * Holds the single target request, handed out by reference to be changed in place.
 */
#include "net/target_request.h"

namespace {
TargetRequest g_request;
}  // namespace

TargetRequest& CurrentTargetRequest() { return g_request; }
