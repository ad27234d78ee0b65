// Where the package and the boot-loader image are looked for, over a small
// tree of real folders: program/ stands for the program's folder, current/
// for the working folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "package/PackageSearch.h"
#include "platform/SystemPath.h"
#include "support/PackageTestFiles.h"

namespace {

// `path` with the system's separators ('\' on Windows; unchanged on Linux).
std::string Native(const std::string& path)
{
    // Round trip through the path type and make_preferred, so expected paths compare equal to the
    // ones the search returns.
    return PathToUtf8(PathFromUtf8(path).make_preferred());
}

namespace fs = std::filesystem;

// One search setup: the files in the tree, the choice and the name, and where the search must end
// up.
struct SearchCase {
    const char* name;
    std::vector<std::string> files;    // created under the tree; a trailing '/' makes a folder
    std::string choice;                // relative to current/ unless it starts with '/'
    std::string fileName;
    std::string expectedPath;          // relative to the tree
    bool expectedFound;
    // When false, an empty program folder is passed.
    bool programKnown = true;
    bool currentFirst = false;  // as kt7-flash looks
};

// Lets the test output show a case by its name rather than as raw bytes.
void PrintTo(const SearchCase& c, std::ostream* out)
{
    *out << c.name;
}

class PackageSearch : public testing::TestWithParam<SearchCase> {
protected:
    // program/ and current/ always exist; each entry becomes a folder if it ends in '/' and a
    // three-byte file otherwise.
    void SetUp() override
    {
        fs::create_directories(m_tree.File("program"));
        fs::create_directories(m_tree.File("current"));
        for (const std::string& file : GetParam().files) {
            if (file.back() == '/')
                fs::create_directories(m_tree.File(file));
            else {
                // Parents are created first for nested entries such as current/sub/KT7_Down.dat.
                fs::create_directories(fs::path(m_tree.File(file)).parent_path());
                WriteBytesToFile(m_tree.File(file), {1, 2, 3});
            }
        }
    }
    // Written with '/', shown with the system's separator.
    std::string Path(const std::string& relative) const { return Native(m_tree.File(relative)); }

    PackageTempDir m_tree;
};

TEST_P(PackageSearch, FindsTheExpectedFile)
{
    const SearchCase& c = GetParam();
    std::string choice = c.choice;
    // A leading '/' marks a choice under the tree, which is made absolute; any other choice stays
    // relative, as the search resolves it against current/.
    if (choice.starts_with("/"))
        choice = Path(choice.substr(1));
    // The program folder ends in '/', the current one does not, so the search must accept both
    // forms.
    PackagePlaces places{choice, c.programKnown ? Path("program/") : "", Path("current"), c.currentFirst};
    PackageLocation location = FindPackageFile(places, c.fileName);
    // When nothing is found the path is still the first place looked at: program/ normally,
    // current/ when currentFirst is set.
    EXPECT_EQ(location.path, Path(c.expectedPath));
    EXPECT_EQ(location.found, c.expectedFound);
}

// A choice, whether file or folder, is the only place looked at: a missing chosen file or a chosen
// folder without the package is reported there, never replaced by a package elsewhere.
const SearchCase kSearchCases[] = {
    {"ProgramFolderComesBeforeCurrentFolder", {"program/KT7_Down.dat", "current/KT7_Down.dat"}, "",
     "KT7_Down.dat", "program/KT7_Down.dat", true},
    {"CurrentFolderWhenTheProgramFolderHasNone", {"current/KT7_Down.dat"}, "", "KT7_Down.dat",
     "current/KT7_Down.dat", true},
    {"NothingAnywhereNamesTheProgramFolder", {}, "", "KT7_Down.dat", "program/KT7_Down.dat", false},
    {"DeviceSpecificNameIsTheOnlyOneLookedFor", {"program/KT7_Down.dat", "current/KT7_Down0100.dat"}, "",
     "KT7_Down0100.dat", "current/KT7_Down0100.dat", true},
    {"FolderWithThePackagesNameIsPassedOver", {"program/KT7_Down.dat/", "current/KT7_Down.dat"}, "",
     "KT7_Down.dat", "current/KT7_Down.dat", true},
    {"UnknownProgramFolderLeavesTheCurrentFolder", {"current/KT7_Down.dat"}, "", "KT7_Down.dat",
     "current/KT7_Down.dat", true, false},
    {"ChosenFileIsUsedWhateverItsName", {"program/KT7_Down.dat", "chosen/update 2026.bin"},
     "/chosen/update 2026.bin", "KT7_Down.dat", "chosen/update 2026.bin", true},
    {"ChosenFolderIsSearchedForTheName", {"program/KT7_Down.dat", "chosen/KT7_Down.dat"}, "/chosen",
     "KT7_Down.dat", "chosen/KT7_Down.dat", true},
    {"ChosenFolderWithoutThePackageIsNotPassedOver", {"program/KT7_Down.dat", "current/KT7_Down.dat", "chosen/"},
     "/chosen", "KT7_Down.dat", "chosen/KT7_Down.dat", false},
    {"MissingChosenFileIsNotPassedOver", {"program/KT7_Down.dat"}, "/chosen/gone.dat", "KT7_Down.dat",
     "chosen/gone.dat", false},
    {"RelativeChoiceIsTakenFromTheCurrentFolder", {"current/sub/KT7_Down.dat", "program/KT7_Down.dat"},
     "./sub/../sub", "KT7_Down.dat", "current/sub/KT7_Down.dat", true},
    {"CurrentFolderFirstForATerminal", {"program/KT7_Down.dat", "current/KT7_Down.dat"}, "", "KT7_Down.dat",
     "current/KT7_Down.dat", true, true, true},
    {"ProgramFolderWhenTheCurrentOneHasNone", {"program/KT7_Down.dat"}, "", "KT7_Down.dat",
     "program/KT7_Down.dat", true, true, true},
    {"NothingAnywhereNamesTheCurrentFolderFirst", {}, "", "KT7_Down.dat", "current/KT7_Down.dat", false, true,
     true},
    {"ChosenFolderStillTheOnlyPlaceForATerminal", {"current/KT7_Down.dat", "chosen/"}, "/chosen", "KT7_Down.dat",
     "chosen/KT7_Down.dat", false, true, true},
};

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Places, PackageSearch, testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a message about the search needs: every file looked at, and the one
// of the same name that was not taken.
TEST(PackageSearchReport, NamesEveryPlaceLookedAtAndTheOtherFileOfTheName)
{
    PackageTempDir tree;
    fs::create_directories(tree.File("program"));
    fs::create_directories(tree.File("current"));
    // currentFirst is set, so the current folder is searched before the program folder.
    const PackagePlaces places{"", tree.File("program"), tree.File("current"), true};

    PackageLocation location = FindPackageFile(places, "KT7_Down.dat");
    EXPECT_FALSE(location.found);
    // searched lists each place in the order it was looked at.
    EXPECT_EQ(location.searched, (std::vector<std::string>{Native(tree.File("current/KT7_Down.dat")),
                                                           Native(tree.File("program/KT7_Down.dat"))}));

    WriteBytesToFile(tree.File("program/KT7_Down.dat"), {1});
    location = FindPackageFile(places, "KT7_Down.dat");
    EXPECT_EQ(location.path, Native(tree.File("program/KT7_Down.dat")));
    EXPECT_EQ(location.otherOfSameName, "") << "nothing was passed over to get there";

    WriteBytesToFile(tree.File("current/KT7_Down.dat"), {2});
    location = FindPackageFile(places, "KT7_Down.dat");
    EXPECT_EQ(location.path, Native(tree.File("current/KT7_Down.dat")));
    // With both files present the current one wins, and the program folder's file is reported as
    // the other one of the same name.
    EXPECT_EQ(location.otherOfSameName, Native(tree.File("program/KT7_Down.dat")));

    // Run from its own folder, the one folder is looked at once.
    const PackagePlaces same{"", tree.File("current"), tree.File("current"), true};
    location = FindPackageFile(same, "KT7_Down.dat");
    // The same folder given twice appears once in searched, and so can't be reported as its own
    // other file.
    EXPECT_EQ(location.searched.size(), 1u);
    EXPECT_EQ(location.otherOfSameName, "");
}

TEST(NearNamedFile, CopiesAndOtherCasesButNotAnotherKindsPackage)
{
    struct Case {
        const char* file;
        bool near;
    };
    // Numbered copies, copy suffixes and other letter cases count as near; a release-specific
    // name, an extra suffix or another extension does not.
    const Case cases[] = {
        {"KT7_Down (1).dat", true},   {"KT7_Down(12).dat", true},   {"kt7_down.DAT", true},
        {"KT7_Down - Copy.dat", true}, {"KT7_Down - 副本.dat", true}, {"KT7_Down0100.dat", false},
        {"KT7_Down.dat.part", false},  {"KT7_Down (1).bin", false},  {"notes.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PackageTempDir tree;
        WriteBytesToFile(tree.File(c.file), {1});
        // Given the searched paths and the name, NearNamedFile returns the near file's native
        // path, or an empty string when there is none.
        EXPECT_EQ(NearNamedFile({tree.File("KT7_Down.dat")}, "KT7_Down.dat"), c.near ? Native(tree.File(c.file)) : "");
    }
    // A folder of that name is no package.
    PackageTempDir tree;
    fs::create_directories(tree.File("KT7_Down (1).dat"));
    // Only files count, so a folder with a copy's name gives nothing.
    EXPECT_EQ(NearNamedFile({tree.File("KT7_Down.dat")}, "KT7_Down.dat"), "");
}

TEST(BootloaderImageSearch, BesideThePackageElseInTheProgramFolder)
{
    PackageTempDir tree;
    fs::create_directories(tree.File("program"));
    fs::create_directories(tree.File("downloads"));
    fs::create_directories(tree.File("elsewhere"));
    WriteBytesToFile(tree.File("program/Smpl_HIDTransfer.bin"), {1});
    WriteBytesToFile(tree.File("downloads/Smpl_HIDTransfer.bin"), {2});
    const std::string program = tree.File("program/");

    // An image beside the package is preferred over the one in the program folder.
    EXPECT_EQ(FindBootloaderImage(tree.File("downloads/KT7_Down.dat"), program, "Smpl_HIDTransfer.bin"),
              Native(tree.File("downloads/Smpl_HIDTransfer.bin")));
    // When the package's folder has none, the program folder's image is used, as it is with no
    // package path at all.
    EXPECT_EQ(FindBootloaderImage(tree.File("elsewhere/KT7_Down.dat"), program, "Smpl_HIDTransfer.bin"),
              Native(tree.File("program/Smpl_HIDTransfer.bin")));
    EXPECT_EQ(FindBootloaderImage("", program, "Smpl_HIDTransfer.bin"),
              Native(tree.File("program/Smpl_HIDTransfer.bin")));
}

} // namespace
