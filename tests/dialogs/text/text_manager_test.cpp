#include "dialogs/text/text_manager.h"

#include <gtest/gtest.h>
