#pragma once

// The X display the editors draw on. The framework opens it when the first editor gets a
// window, never before. When its server goes away, Xlib would end the process; instead the
// editors' windows close, the dead connection is dropped and the process carries on (its
// instances, a render); the standalone app quits as on a close request. A later editor opens a
// new connection.
namespace DisplayConnection
{
// Takes over the end of the framework's open display, if there is one and it is not yet
// watched. Message thread; call it once an editor has a window.
void watch();
} // namespace DisplayConnection
