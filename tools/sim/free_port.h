// A loopback port for a listener that is given its port rather than taking port 0 itself.
#pragma once

namespace pa::sim {

// A port nobody on 127.0.0.1 listens on now, for a listener that binds it a moment later: the
// station's controller server, a program started with --port. It lies below the kernel's
// ephemeral range, where no other program's bind to port 0 or outgoing connection takes it in
// the meantime (on a machine whose ephemeral range leaves no room below it, a port the kernel
// chooses).
int FreeLoopbackPort();

}  // namespace pa::sim
