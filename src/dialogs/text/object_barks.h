// The texts over world objects as the world reaches them (the ObjectBarks of world/obj.h, which
// CObj::AddBark and the other overhead-text operations forward to): the bark windows of this
// module. src/app installs them once at start-up.
#pragma once

class ObjectBarks;

ObjectBarks& ObjectBarksImpl();
void InstallObjectBarks();
