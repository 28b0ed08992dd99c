#pragma once

#include <sys/resource.h>

#include <csignal>

// While it lives, no file of this process grows past the limit: a write beyond it fails with
// EFBIG instead of ending the process. A copy that runs without end (a regression reading a
// device) then fails the test instead of filling the disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        savedHandler = std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { bytes < saved.rlim_max ? bytes : saved.rlim_max, saved.rlim_max };
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, savedHandler);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    rlimit saved {};
    void (*savedHandler) (int) = SIG_DFL;
};
