// Preloaded into a command under test: every attempt to connect to an X display server (a
// socket under /.X11-unix/, abstract or not, or TCP port 6000 + n) is written as a line to the
// file named by ZBQX_DISPLAY_CONNECT_LOG and refused with ECONNREFUSED, so the command never
// reaches a server, whichever display it names (":0" when DISPLAY is unset). Other connections
// pass through.
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr int firstDisplayPort = 6000, lastDisplayPort = 6063;

// The address as a line of the log; empty when it is no display server's.
std::string displayAddress (const sockaddr* address, socklen_t length)
{
    if (address == nullptr)
        return {};

    if (address->sa_family == AF_UNIX && length > (socklen_t) offsetof (sockaddr_un, sun_path))
    {
        const auto* local = reinterpret_cast<const sockaddr_un*> (address);
        const auto pathLength = (size_t) length - offsetof (sockaddr_un, sun_path);
        // An abstract socket's name begins with a zero byte.
        std::string path (local->sun_path, strnlen (local->sun_path + 1, pathLength - 1) + 1);

        if (path[0] == 0)
            path[0] = '@';

        return path.find ("/.X11-unix/") != std::string::npos ? path : std::string();
    }

    int port = -1;

    if (address->sa_family == AF_INET && length >= (socklen_t) sizeof (sockaddr_in))
        port = ntohs (reinterpret_cast<const sockaddr_in*> (address)->sin_port);
    else if (address->sa_family == AF_INET6 && length >= (socklen_t) sizeof (sockaddr_in6))
        port = ntohs (reinterpret_cast<const sockaddr_in6*> (address)->sin6_port);

    return port >= firstDisplayPort && port <= lastDisplayPort ? "tcp:" + std::to_string (port) : std::string();
}
} // namespace

extern "C" int connect (int socket, const sockaddr* address, socklen_t length)
{
    using Connect = int (*) (int, const sockaddr*, socklen_t);
    static const auto real = reinterpret_cast<Connect> (dlsym (RTLD_NEXT, "connect"));

    const auto display = displayAddress (address, length);

    if (display.empty())
        return real (socket, address, length);

    if (const char* log = std::getenv ("ZBQX_DISPLAY_CONNECT_LOG"); log != nullptr && *log != 0)
    {
        const int file = ::open (log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

        if (file >= 0)
        {
            const auto line = display + "\n";
            [[maybe_unused]] const auto written = ::write (file, line.data(), line.size());
            ::close (file);
        }
    }

    errno = ECONNREFUSED;
    return -1;
}
