#pragma once
// The FTP session behind the FTP window: log in, list the current folder
// (MLSD where the server offers it, else LIST with folders told apart by the
// listing's type letter), change folder, download, upload and close. The
// folder is kept as a path from the login folder, "~/" at the start and each
// folder name followed by "/"; listing entries are names, folders with a
// trailing "/".

#include <string>
#include <vector>

#include "foundation/Transfer.h"

namespace korvi::seqio {

// The entries of a listing answer: plain names only (a name holding "/", a
// control character, or "." or ".." alone is dropped), folders with "/".
std::vector<std::string> ParseFTPListing(const std::string& answer, bool isMLSD);

// The list the window shows: "./" and "../" first, then every folder, then
// the files whose extension the type's key contains (a substring test on the
// upper-case extension; in open mode the key is compared in upper case too; a
// key of "*" admits every file with an extension). Names without an
// extension are never listed.
std::vector<std::string> FilterFTPListing(const std::vector<std::string>& entries, const std::string& key,
                                          bool openMode);

// The folder above sCurDir ("~/a/b/" gives "~/a/"); "~/" stays "~/".
std::string FTPParentDir(const std::string& sCurDir);

// Empty when `name` may stand as a file or folder name on the server,
// otherwise why not.
std::string FTPNameProblem(const std::string& name);
// Empty when `server` is a host name or address (with an optional port).
std::string FTPServerProblem(const std::string& server);

class FTPClient {
public:
    // The session's options carry the login, time-out, states and stop.
    FTPClient(TransferSession& session, std::string server);

    // The listing of the current folder (the login folder at first).
    TransferResult dir();
    // Enters a folder of the current one and lists it; the folder stays as
    // it was when the listing fails.
    TransferResult cd(const std::string& name);
    // Goes to the parent folder and lists it.
    TransferResult cdup();
    // Fetches a file of the current folder into localPath.
    TransferResult get(const std::string& name, const std::string& localPath);
    // Sends localPath as `name` into the current folder.
    TransferResult put(const std::string& localPath, const std::string& name);
    void close();

    const std::string& server() const { return server_; }
    const std::string& sCurDir() const { return sCurDir_; }
    // The entries of the last listing that succeeded: folders first, then
    // files, each in name order.
    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::string urlOf(const std::string& folder, const std::string& name = {}) const;
    TransferResult list(const std::string& folder);

    TransferSession& session_;
    std::string server_;
    std::string sCurDir_ = "~/";
    std::vector<std::string> entries_;
    bool mlsdRefused_ = false;
};

}  // namespace korvi::seqio
