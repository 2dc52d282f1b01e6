// The placement preview of a multi that follows the mouse.
#pragma once

class CMultiPreview {
  public:
    static CMultiPreview* instance();
    static void destroy();
};
