// The link to the local translation server.
#pragma once

namespace LanguageTranslationServer::Packet {
void update();
}
