// The button actions of the login road: each is a ButtonCallback that receives the button's
// parent gump (some are also called directly, with the screen they act on), and the few steps
// that several of them share. They connect, send the login messages, move between the
// front-end screens, keep the login state and write the settings the road remembers.
//
// The screens call these and the actions make and read the screens, so the declarations stand
// alone here (this header includes nothing of the screens) and the actions are defined in
// login_road.cpp: the screens depend on this interface, the road on the screens, and no two
// modules include each other.
#pragma once
#include <cstdint>

class CGump;

// Account-login panel and main menu.
void BtnAcctLoginOK(CGump* panel);
void BtnAcctLoginCancel(CGump* panel);
void BtnQuitProgram(CGump* parent);
void BtnReturnToMainMenu(CGump* parent);
void BtnOpenAccountPage(CGump* parent);
void BtnOpenPortalPage(CGump* parent);
void BtnOpenRegistrationPage(CGump* parent);
void BtnOpenSupportPage(CGump* parent);

// Server list.
void BtnShardSelectOK(CGump* parent);
void BtnShardSelectPreset(CGump* parent);
void BtnShardSelectCancel(CGump* parent);
void BtnShardSortByColumn1(CGump* parent);
void BtnShardSortByColumn2(CGump* parent);
void BtnShardSortByPing(CGump* parent);

// Character selection and its confirmations.
void BtnCharSelectPlay(CGump* selection);
void BtnPlayCharOK(CGump* dialog);
void BtnCharSelectNew(CGump* selection);
void BtnCharSelectDelete(CGump* selection);
void BtnDeleteCharConfirm(CGump* dialog);
void BtnCharSelectBack(CGump* selection);
void ReconnectAndLogin(CGump* selection);

// Every waiting gump's button (and Enter on it).
void BtnWaitingCancel(CGump* box);
// Also the log-out-on-close of message boxes.
void LogOutToMainMenu();
void BtnQuitDialogYes(CGump* parent);
void BtnQuitGameYes(CGump* parent);

namespace Login {
// Closes the current main menu, makes a new CMainMenuGump as a top-level gump and stores it.
void ReplaceMainMenu();
// The server choice of the list, OK, Enter and preset (remember, LastServerID, 0xA0, close).
void ChooseListedServer(int32_t id);
// From the login road's step 3 on: connect when not connected (under "Connecting... ") and send
// the account login; owner is the window the boxes cover. When no login server answers,
// "Couldn't connect..." is in the message box slot, covering owner, and nothing is sent.
void ConnectAndSendAccountLogin(CGump* owner);
// A message box (small, with its button) in the message box slot, replacing the box there;
// covered is hidden now and shown again when the box is dismissed.
CGump* ShowBox(const char* text, CGump* covered, int logOutOnClose);
}  // namespace Login
