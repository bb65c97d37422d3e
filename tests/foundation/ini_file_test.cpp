/*
 * Checks how the program's INI file is located, read into the global AppConfig and written back,
 * and how further INI files are laid over a Config of the caller. LoadIniFile reads the file at
 * ProgramIniPath; when it fails it returns -1 and shows a system box, which the tests find in
 * boxes. ApplyIniFile tells of a missing file by its result alone.
 */
#include "foundation/ini_file.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/config.h"
#include "foundation/program_folder_fixture.h"
#include "platform/runtime/errors.h"

namespace {

using IniFile = ProgramFolderTest;

TEST_F(IniFile, PathCutsOnlyTheExtensionOfTheFileName) {
    // The dot in my.app belongs to the folder and must not be taken for the start of an extension.
    rt::SetProgramPath(folder + "/my.app/orvane");
    EXPECT_EQ(ProgramIniPath(), rt::ProgramFolder() + "\\orvane.INI");
    rt::SetProgramPath(folder + "/orv.test.exe");
    EXPECT_EQ(ProgramIniPath(), rt::ProgramFolder() + "\\orv.test.INI");
}

TEST_F(IniFile, LoadReadsCrLfLinesAndALaterLineWins) {
    // The lines for Gaz and Unit have a blank before the key or before its "=", so they are
    // skipped without a box. The line end is removed from "Level=2 ", but its trailing blank
    // stays.
    WriteFile("orvane.INI", "; settings\r\n"
                            "Language=GB\r\n"
                            "\r\n"
                            " Gaz=air\r\n"
                            "Unit =SI\r\n"
                            "Level=2 \r\n"
                            "Symbol=100%s\r\n"
                            "Other=1\r\n"
                            "language=FR\r\n"
                            "Flag=");
    ASSERT_EQ(LoadIniFile(), 0);
    EXPECT_STREQ(AppConfig.Get(CfgLanguage), "FR");
    EXPECT_STREQ(AppConfig.Get(CfgLevel), "2 ");
    EXPECT_STREQ(AppConfig.Get(CfgSymbol), "100%s");
    EXPECT_STREQ(AppConfig.Get(CfgGaz), "");
    EXPECT_STREQ(AppConfig.Get(CfgUnit), "");
    EXPECT_STREQ(AppConfig.Get(CfgFlag), "");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(IniFile, FileOfCommentsLeavesEveryValueEmpty) {
    WriteFile("orvane.INI", "# nothing here\n; nor here\n");
    // A file that sets nothing still counts as read.
    ASSERT_EQ(LoadIniFile(), 0);
    for (int slot = 0; slot < ConfigSlotCount; ++slot) EXPECT_STREQ(AppConfig.Get(slot), "") << slot;
}

TEST_F(IniFile, MissingProgramFileShowsTheNotFoundBox) {
    EXPECT_EQ(LoadIniFile(), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, ProgramIniPath());
    EXPECT_EQ(boxes[0].caption, SystemCaption(rt::ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(boxes[0].flags, ui::MB_ICONERROR);
}

TEST_F(IniFile, Utf16ProgramFileShowsWhyItIsNotRead) {
    // The length is explicit because the literal holds zero bytes: two for the mark and 22 for
    // eleven characters.
    WriteFile("orvane.INI", std::string("\xFF\xFEL\0a\0n\0g\0u\0a\0g\0e\0=\0G\0B\0", 24));
    EXPECT_EQ(LoadIniFile(), -1);
    EXPECT_STREQ(AppConfig.Get(CfgLanguage), "");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, ProgramIniPath() + ":1: UTF-16 text, which the program cannot read: save the file as "
                                                "ANSI (Windows-1252)");
    EXPECT_EQ(boxes[0].caption, SystemCaption(rt::ERROR_INVALID_DATA));
}

TEST_F(IniFile, GroupAndUserFilesOverrideWhatTheyName) {
    WriteFile("INI.001", "Language=GB\nGaz=air\n");
    WriteFile("INI002.001", "Gaz=helium\n");
    Config config;
    config.Set(CfgUnit, "SI");
    // Order matters: the second file replaces air with helium but leaves Language, which it does
    // not name. Unit, set before both, survives too.
    EXPECT_EQ(ApplyIniFile(config, (folder + "/INI.001").c_str()), 0);
    EXPECT_EQ(ApplyIniFile(config, (folder + "/INI002.001").c_str()), 0);
    EXPECT_EQ(ApplyIniFile(config, (folder + "/INI003.001").c_str()), -1);
    EXPECT_STREQ(config.Get(CfgLanguage), "GB");
    EXPECT_STREQ(config.Get(CfgGaz), "helium");
    EXPECT_STREQ(config.Get(CfgUnit), "SI");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(IniFile, WrittenTextReadsBackToTheSameValues) {
    Config written;
    written.Set(CfgLanguage, "GB");
    // The outer blanks and the per cent sign below must survive the round trip.
    written.Set(CfgFlag, " -S -D ");
    written.Set(CfgRandom, "1-3;5%d");
    const std::string text = IniFileText(written);
    // Unset slots are written as well, with nothing after the "=". The 22 characters are 12 for
    // the first line, 5 for the second and 5 for "Unit=".
    EXPECT_EQ(text.substr(0, 22), "Language=GB\nGaz=\nUnit=");
    WriteFile("orvane.INI", text);
    ASSERT_EQ(LoadIniFile(), 0);
    for (int slot = 0; slot < ConfigSlotCount; ++slot) EXPECT_STREQ(AppConfig.Get(slot), written.Get(slot)) << slot;
}

}  // namespace
