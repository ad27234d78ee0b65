/*
 * Reads a package file from disk in the order LoadPackageFromFile runs. It measures the file,
 * allocates a buffer for that length, then streams the key block and payload into the buffer. Each
 * block is hashed as read and then descrambled in place. Reader failures carry their own problem
 * kind, while parser messages are mapped by ProblemOfParserMessage. The length taken first is
 * checked again after the read, so a file that changes between the steps fails instead of being
 * overrun or cut short.
 */
#include "package/PackageReader.h"

#include <algorithm>
#include <cerrno>

#include "package/Descramble.h"
#include "texts/UserTexts.h"
#include "platform/RegularFile.h"
#include "platform/Sha256.h"

namespace {

// Large reads keep the syscalls few; a block a fraction of the cache size is
// still in cache when it is descrambled right after.
constexpr size_t kReadBlock = 512 * 1024;
// DescramblePackage is called on each block with no position, so every full block must start on a
// key-block boundary.
static_assert(kReadBlock % kKeyBlockSize == 0, "blocks must keep chunk boundaries");

// ENOENT and ENOTDIR count as missing, which LoadPackage answers with the list of searched places.
PackageProblem ProblemOfOpenError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return PackageProblem::kNotFound;
    case EACCES:
    case EPERM:
        return PackageProblem::kPermissionDenied;
    default:
        return PackageProblem::kUnreadable;
    }
}

// Why a file could not be opened or measured as a regular file.
PackageFailure OpenFailure(const RegularFile& file, const char* message)
{
    // Without an open error, the file opened but could not be measured, so it is reported as not a
    // regular file.
    if (file.OpenError() != 0)
        return {message, ProblemOfOpenError(file.OpenError())};
    return {message, PackageProblem::kNotRegularFile};
}

PackageFailure FromParser(const char* message)
{
    return {message, ProblemOfParserMessage(message)};
}

} // namespace

PackageFailure QueryPackageFileLength(const std::string& path, uint64_t* length)
{
    RegularFile file(path);
    int64_t fileLength = file.Length();
    if (fileLength < 0)
        return OpenFailure(file, kMsgCannotOpenPackage);
    *length = static_cast<uint64_t>(fileLength);
    return {};
}

PackageFailure ReadPackageInto(const std::string& path, uint64_t expectedFileLength, LoadedPackage* p)
{
    p->length = 0;
    RegularFile file(path);
    if (!file.IsOpen())
        return OpenFailure(file, kMsgPackageNotFound);

    uint8_t key[kKeyBlockSize];
    ssize_t keyBytes = file.Read(key, sizeof key);
    if (keyBytes < 0)
        return {kMsgPackageReadError, PackageProblem::kUnreadable};
    // A key block cut short, or an expected length below one key block, means the file is too
    // short.
    if (keyBytes != static_cast<ssize_t>(sizeof key) || expectedFileLength < kKeyBlockSize)
        return {kMsgPackageReadError, PackageProblem::kTooShort};

    // The file's fingerprint, of its bytes as they are on disk.
    Sha256 fingerprint;
    // The fingerprint takes bytes before they are descrambled, which is why Update comes before
    // DescramblePackage in the loop.
    fingerprint.Update(key, sizeof key);

    // Never more than the buffer was sized for.
    uint64_t payloadExpected = expectedFileLength - kKeyBlockSize;
    // For example, a 1000-byte file has a capacity of 1512 from AllocatePayload, and 1000 bytes
    // fit. A buffer from another size fails here instead of being overrun.
    if (!p->data || payloadExpected + kKeyBlockSize > p->capacity)
        return {kMsgPackageReadError, PackageProblem::kUnreadable};
    uint64_t total = 0;
    while (total < payloadExpected) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(kReadBlock, payloadExpected - total));
        ssize_t got = file.Read(p->data.get() + total, want);
        if (got < 0)
            return {kMsgPackageReadError, PackageProblem::kUnreadable};
        fingerprint.Update(p->data.get() + total, static_cast<size_t>(got));
        DescramblePackage(p->data.get() + total, static_cast<size_t>(got), key);
        total += static_cast<uint64_t>(got);
        // A short read is taken as end of file; the checks after the loop decide whether that was
        // expected.
        if (static_cast<size_t>(got) < want)
            break;
    }

    // A file that shrank, grew or was replaced since its length was taken.
    uint8_t probe;
    // Any byte past the expected end means the file grew since it was measured.
    bool grew = file.Read(&probe, 1) != 0;
    // Measuring again catches a file replaced by one of another length.
    if (grew || total != payloadExpected || file.Length() != static_cast<int64_t>(expectedFileLength))
        return {kMsgPackageReadError, PackageProblem::kUnreadable};

    p->length = static_cast<uint32_t>(total);
    p->sha256 = Sha256Hex(fingerprint.Finish());
    // The slack is filled only after `length` is set, so it starts right after the real payload.
    FillPayloadSlack(p);
    return {};
}

PackageFailure LoadPackageFromFile(const std::string& path, const MapRandomBlock& random, LoadedPackage* p,
                                   PackageAllocator allocator)
{
    *p = LoadedPackage{};
    uint64_t length = 0;
    if (PackageFailure failure = QueryPackageFileLength(path, &length))
        return failure;
    if (const char* failure = AllocatePayload(length, p, allocator))
        return FromParser(failure);
    if (PackageFailure failure = ReadPackageInto(path, length, p))
        return failure;
    p->path = path;
    p->fileSize = length;
    // A null result from FinishPackageLoad becomes an empty failure with kNone.
    return FromParser(FinishPackageLoad(p, random, allocator));
}
