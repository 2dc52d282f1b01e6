// Until the hue picker window exists no picker opens; the caller keeps its value.
#include "charwin/hue_picker_sink.h"

GumpHandle OpenOptionHuePicker(int, int, int, int, const char*, int) { return GumpHandle(); }
