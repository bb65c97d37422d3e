/*
 * Checks that SystemErrorBox puts the caller's text in the box unchanged and the system's message
 * for an error code in the caption.
 */
#include "foundation/system_error_box.h"

#include <gtest/gtest.h>

#include "foundation/program_folder_fixture.h"
#include "platform/runtime/errors.h"

namespace {

using SystemErrorBoxTest = ProgramFolderTest;

TEST_F(SystemErrorBoxTest, ShowsTheCallersTextUnderTheSystemsText) {
    rt::SetLastError(rt::ERROR_ACCESS_DENIED);
    SystemErrorBox("C:\\TRN\\SCO001.001", -1);
    // An explicit code takes the place of the last error, and percent signs in the text must not
    // act as a format.
    SystemErrorBox("100% %s", static_cast<int>(rt::ERROR_WRITE_PROTECT));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "C:\\TRN\\SCO001.001");
    EXPECT_EQ(boxes[0].caption, SystemCaption(rt::ERROR_ACCESS_DENIED));
    EXPECT_EQ(boxes[0].flags, ui::MB_ICONERROR);
    EXPECT_EQ(boxes[1].text, "100% %s");
    EXPECT_EQ(boxes[1].caption, SystemCaption(rt::ERROR_WRITE_PROTECT));
    EXPECT_NE(boxes[0].caption, boxes[1].caption);
}

}  // namespace
