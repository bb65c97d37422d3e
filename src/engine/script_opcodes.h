// The opcode numbers of a compiled script, by the area that runs them. The flow keywords
// are the numbers from 1000 up.
#pragma once

namespace script {

// Packed by number: the formatter would give each enumerator a line of its own.
// clang-format off
enum ObjectOp : int {
    OpBmp = 0, OpIdent = 1, OpClear = 2, OpMoveTo = 3, OpMoveY = 4, OpMoveX = 5, OpFix = 6, OpStep = 7,
    OpShow = 8, OpHide = 9, OpHeight = 10, OpWidth = 11, OpFlat = 12, OpNarrow = 13, OpSetHeight = 14,
    OpSetWidth = 15, OpSetFlat = 16, OpSetNarrow = 17, OpSize = 18, OpTrunc = 19, OpRestore = 20,
    OpSleep = 21, OpAwake = 22, OpSetCursor = 25, OpShowHint = 26, OpHideHint = 27, OpHint = 28,
    OpBringFront = 29, OpSendBack = 30, OpInsert = 31, OpSetPos = 32, OpSetPosX = 33, OpSetPosY = 34,
    OpLoad = 42, OpLoadAt = 43, OpColor = 44, OpUpdate = 45, OpSaveToFile = 46, OpSetOpaque = 47,
    OpSetTransparent = 48, OpAviPlayer = 81, OpAvi = 82,
};

enum DisplayOp : int {
    OpMetrixLin = 35, OpMetrixExp = 36, OpTag = 37, OpAlea = 38, OpAleaTerminate = 39, OpZoom = 40,
    OpZoomBmp = 41, OpMask = 51, OpMaskFrames = 52, OpGaugeH = 53, OpGaugeV = 54, OpGaugeDelete = 55,
    OpGaugeTrackBar = 56, OpReadMetrixValue = 86,
};

enum SceneOp : int {
    OpDisplay = 57, OpDisplayStretch = 58, OpDisplayZoom = 59, OpShowMask = 60, OpHideMask = 61,
    OpClearAllAvi = 62, OpClearAllBmp = 63, OpClearAllMask = 64, OpSuspend = 65, OpCursor = 66,
    OpHideCursor = 67, OpShowCursor = 68, OpClipCursor = 69, OpFreeCursor = 70, OpCursorPos = 71,
    OpPlay = 72, OpSync = 73, OpExit = 74, OpDialogBox = 75, OpDialogBoxAt = 76, OpReadMessage = 77,
    OpReadMessageFrom = 78, OpCall = 79, OpCallBack = 80, OpTimer = 83, OpRefresh = 84, OpSwap = 85,
    OpBmpExist = 87,
};
// clang-format on

enum Keyword : int {
    KwIf = 1000,
    KwCase = 1006,
    KwEndCase = 1007,
    KwLoop = 1008,
    KwEndLoop = 1009,
    KwSyncLoop = 1010,
    KwEndSyncLoop = 1011,
    KwGoto = 1012,
    KwTagEntete = 1014,
    KwTagEpitete = 1015,
    KwSymbol = 1016,
    KwNumLine = 1018,
};

}  // namespace script
