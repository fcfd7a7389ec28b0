/*
 * Tests the engine's file services against a scratch folder set as the program folder: saving
 * games under cleaned-up names, existence checks, folder creation, preference files, listing a
 * folder as file stubs, opening and deleting through stubs, cutting suffixes and temporary files.
 * The fixture sets the program folder before each test, so the relative folder names passed to the
 * services resolve inside the scratch folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "FileTestFolder.h"
#include "engine/GFileServices.h"
#include "engine/GFileStub.h"
#include "engine/GGroup.h"
#include "engine/GString.h"

namespace {

// Runs a test with a scratch folder as the program folder.
class FileServices : public ::testing::Test {
protected:
    void SetUp() override { SetProgramFolder(mFolder.Path().c_str()); }
    // Passing nullptr undoes the setting, so it does not outlive this fixture's folder.
    void TearDown() override { SetProgramFolder(nullptr); }

    void Touch(const std::string& relative)
    {
        // One byte is written, so the file exists and is not empty.
        std::ofstream(mFolder.File(relative)) << "x";
    }

    FileTestFolder mFolder;
};

// Returns the display name of the stub at index. With noExtension set the suffix is dropped, so
// "Erste.mvg" comes back as "Erste".
std::string ListedStubName(GList* list, int32_t index, bool noExtension)
{
    GString63 name;
    static_cast<GFileStub*>(list->GetObjectA(index))->GetFileName(noExtension, &name);
    return name.GetCString();
}

}  // namespace

TEST(ProgramFolder, IsTheExecutablesFolder)
{
    // Tests run from the folder that holds their executable.
    EXPECT_EQ(std::filesystem::canonical(GetProgramFolder()),
              std::filesystem::canonical(std::filesystem::current_path()));
}

TEST_F(FileServices, SaveFileNameRule)
{
    ASSERT_TRUE(CreateDirectoryIfAbsent("Savegames"));
    GString63 name("a|b\\c<d,e.f>g?h*i/j");
    std::unique_ptr<GFile> f(SaveFile("mvg0", &name, "Savegames", kFileModeCompressedWrite));
    ASSERT_TRUE(f);
    EXPECT_EQ(std::string(f->GetPath()), mFolder.File("Savegames/a b c d e f g h i j.mvg"));
    // The file takes its name only once it is written whole.
    EXPECT_FALSE(std::filesystem::exists(f->GetPath()));
    f->WriteLong(1);
    EXPECT_TRUE(f->Commit());
    EXPECT_TRUE(std::filesystem::exists(f->GetPath()));
    // A lookup matches type and flag together: the same name under "mvh0", or with the flag set,
    // finds nothing.
    EXPECT_TRUE(FileExists(&name, "Savegames", "mvg0", false));
    EXPECT_FALSE(FileExists(&name, "Savegames", "mvh0", false));
    EXPECT_FALSE(FileExists(&name, "Savegames", "mvg0", true));

    // No type: a text file, as e-mail turn files are.
    ASSERT_TRUE(CreateDirectoryIfAbsent("PBEM"));
    GString31 mail("PBEM");
    // With no type and the mail mode, ".txt" is appended.
    std::unique_ptr<GFile> m(SaveFile(nullptr, &mail, "PBEM", kFileModeMailWrite));
    ASSERT_TRUE(m);
    EXPECT_EQ(std::string(m->GetPath()), mFolder.File("PBEM/PBEM.txt"));
    m->WriteLong(1);
    EXPECT_TRUE(m->Commit());
    EXPECT_TRUE(FileExists(&mail, "PBEM", nullptr, true));
}

TEST_F(FileServices, SaveFileRefusals)
{
    GString31 empty;
    EXPECT_EQ(SaveFile("mvg0", &empty, nullptr, kFileModeCompressedWrite), nullptr);
    EXPECT_EQ(SaveFile("mvg0", nullptr, nullptr, kFileModeCompressedWrite), nullptr);
    GString31 withNul("ab");
    // The embedded NUL leaves a name of three characters with a zero inside, and such a name is
    // refused.
    withNul.AddChar('\0');
    EXPECT_EQ(SaveFile("mvg0", &withNul, nullptr, kFileModeCompressedWrite), nullptr);
    GString31 name("game");
    // A read mode is refused, as are empty or null names and a folder that is not there.
    EXPECT_EQ(SaveFile("mvg0", &name, nullptr, kFileModeCompressedRead), nullptr);
    EXPECT_EQ(SaveFile("mvg0", &name, "no such folder", kFileModeCompressedWrite), nullptr);
    EXPECT_FALSE(FileExists(&empty, nullptr, "mvg0", false));
}

TEST_F(FileServices, CreateDirectoryIfAbsent)
{
    EXPECT_TRUE(CreateDirectoryIfAbsent("Szenarien"));
    // Succeeds whether the folder is made or already present. It fails when a plain file holds the
    // name, or when the name is empty.
    EXPECT_TRUE(CreateDirectoryIfAbsent("Szenarien"));  // already there
    EXPECT_TRUE(std::filesystem::is_directory(mFolder.File("Szenarien")));
    Touch("plain");
    EXPECT_FALSE(CreateDirectoryIfAbsent("plain"));  // a file is in the way
    EXPECT_FALSE(CreateDirectoryIfAbsent(""));
}

TEST_F(FileServices, PrefsFileReadsOnlyExistingFiles)
{
    const char* name = "Morvane VX Demo Voreinst.";
    // Read mode yields nothing until the file exists.
    EXPECT_EQ(GetPrefsFile(name, true), nullptr);
    {
        std::unique_ptr<GFile> w(GetPrefsFile(name, false));
        ASSERT_TRUE(w);
        w->WriteChar(0);
        w->WriteLong(77);
    }
    std::unique_ptr<GFile> r(GetPrefsFile(name, true));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ReadChar(), 0);
    EXPECT_EQ(r->ReadLong(), 77);
    {
        // Opening for writing again truncates the file to length zero.
        std::unique_ptr<GFile> w(GetPrefsFile(name, false));  // empties it
    }
    r.reset(GetPrefsFile(name, true));
    EXPECT_EQ(r->GetFileLength(), 0);
}

TEST_F(FileServices, EnumerateOpenAndDeleteThroughStubs)
{
    ASSERT_TRUE(CreateDirectoryIfAbsent("Savegames"));
    GString31 name("Zweite");
    // Deleted without Commit, yet the listing below still shows "Zweite.mvg".
    delete SaveFile("mvg0", &name, "Savegames", kFileModeCompressedWrite);
    name.IStringText("Erste");
    {
        std::unique_ptr<GFile> f(SaveFile("mvg0", &name, "Savegames", kFileModeCompressedWrite));
        f->WriteLong(4);
    }
    // The upper-case ".MVG" is listed. The ".mvh" file, the bare ".mvg" and the folder named
    // "Ordner.mvg" are not. That leaves three entries in name order: Drittes, Erste, Zweite.
    Touch("Savegames/Drittes.MVG");
    Touch("Savegames/Operation.mvh");
    Touch("Savegames/.mvg");
    std::filesystem::create_directory(mFolder.File("Savegames/Ordner.mvg"));

    std::unique_ptr<GList> list(EnumerateDirectory("Savegames", "mvg0"));
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(ListedStubName(list.get(), 0, false), "Drittes.MVG");
    EXPECT_EQ(ListedStubName(list.get(), 1, true), "Erste");
    EXPECT_EQ(ListedStubName(list.get(), 2, false), "Zweite.mvg");

    auto* first = static_cast<GFileStub*>(list->GetObjectA(1));
    std::unique_ptr<GFile> f(OpenFileFromStub(first, kFileModeCompressedRead));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ReadLong(), 4);
    // A stub opens for reading only.
    EXPECT_EQ(OpenFileFromStub(first, kFileModeCompressedWrite), nullptr);
    // The plain file "Drittes" is no compressed game.
    EXPECT_EQ(OpenFileFromStub(static_cast<GFileStub*>(list->GetObjectA(0)),
                               kFileModeCompressedRead),
              nullptr);

    EXPECT_TRUE(DeleteFileFromStub(first));
    EXPECT_FALSE(FileExists(&name, "Savegames", "mvg0", false));
    // Once deleted, the stub can no longer open its file.
    EXPECT_EQ(OpenFileFromStub(first, kFileModePlainRead), nullptr);

    // A missing folder gives an empty list, not null.
    std::unique_ptr<GList> none(EnumerateDirectory("Missing", "mvg0"));
    EXPECT_EQ(none->GetCount(), 0);
}

TEST(CutFileSuffix, RemovesDotAndUpToThreeLetters)
{
    // A final dot and up to three letters are cut. Four letters ("mvgx") or digits ("12") keep the
    // name whole, and "a.b.c" loses only ".c".
    const struct { const char* in; const char* out; } cases[] = {
        {"Spiel.mvg", "Spiel"}, {"Spiel.tx", "Spiel"}, {"Spiel.", "Spiel"},
        {"a.b.c", "a.b"},       {"Spiel.mvgx", "Spiel.mvgx"}, {"Zug.12", "Zug.12"},
        {"Spiel", "Spiel"},     {".mvg", ""},           {"", ""},
    };
    for (const auto& c : cases) {
        GString31 name(c.in);
        CutFileSuffix(&name);
        EXPECT_STREQ(name.GetCString(), c.out) << c.in;
    }
}

TEST(CreateTempFile, IsRemovedWithItsFile)
{
    GFile* f = CreateTempFile(false);
    ASSERT_TRUE(f);
    const std::string path = f->GetPath();
    f->WriteLong(1);
    f->Rewind();
    // WriteLong stores four bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 4u);
    // Deleting the GFile also removes its temporary file from disk.
    delete f;
    EXPECT_FALSE(std::filesystem::exists(path));
}
