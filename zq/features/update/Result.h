#pragma once

namespace zq
{
/** The outcome of an operation of the update and download engine. */
enum class Result
{
    Ok = 0, ///< the check thread or the download was started
    NotReady = 1, ///< a download without an attached download manager
    NoProduct = 4, ///< a check for no product
    InvalidIndex = 9, ///< a download of a build that is not there, has no address or no destination
    Busy = 10, ///< the manager stops, a check runs or the manager's own download runs
    FileNotReplaceable = 12, ///< an existing destination file could not be deleted
    AlreadyDownloading = 17, ///< the item is being downloaded already
    NoInternet = 23, ///< the reachability check failed
    ThreadNotStarted = 24 ///< the system refused to create the check thread
};
} // namespace zq
