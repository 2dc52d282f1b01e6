// The handlers that reach the map, radar and pointer windows and the player's walk keys: MapDisplay
// (0x90) opens a course map, MapPin (0x56) edits its pins and edit mode, GeneralInfo (0xBF) sets
// the walk keys and hands a help mail to the HelpMailSink, QuestArrow (0xBA) shows the quest
// pointer. Installed once at start-up with the editor messages' silent handlers.
#pragma once

class CClientSock;
struct MessageView;

void InstallSpellWindowMessages();

namespace PacketManager {
void handleMapDisplay(MessageView message, CClientSock& connection);
void handleMapPin(MessageView message, CClientSock& connection);
void handleGeneralInfo(MessageView message, CClientSock& connection);
void handleQuestArrow(MessageView message, CClientSock& connection);
}  // namespace PacketManager
