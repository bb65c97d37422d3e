// The opcode numbers of a compiled script, by the area that runs them. The flow keywords
// are the numbers from 1000 up.
#pragma once

namespace script {

// Packed by number: the formatter would give each enumerator a line of its own.
// clang-format off
enum ObjectOp : int {
    OP_BMP = 0, OP_IDENT = 1, OP_CLEAR = 2, OP_MOVE_TO = 3, OP_MOVE_Y = 4, OP_MOVE_X = 5, OP_FIX = 6, OP_STEP = 7,
    OP_SHOW = 8, OP_HIDE = 9, OP_HEIGHT = 10, OP_WIDTH = 11, OP_FLAT = 12, OP_NARROW = 13, OP_SET_HEIGHT = 14,
    OP_SET_WIDTH = 15, OP_SET_FLAT = 16, OP_SET_NARROW = 17, OP_SIZE = 18, OP_TRUNC = 19, OP_RESTORE = 20,
    OP_SLEEP = 21, OP_AWAKE = 22, OP_SET_CURSOR = 25, OP_SHOW_HINT = 26, OP_HIDE_HINT = 27, OP_HINT = 28,
    OP_BRING_FRONT = 29, OP_SEND_BACK = 30, OP_INSERT = 31, OP_SET_POS = 32, OP_SET_POS_X = 33, OP_SET_POS_Y = 34,
    OP_LOAD = 42, OP_LOAD_AT = 43, OP_COLOR = 44, OP_UPDATE = 45, OP_SAVE_TO_FILE = 46, OP_SET_OPAQUE = 47,
    OP_SET_TRANSPARENT = 48, OP_AVI_PLAYER = 81, OP_AVI = 82,
};

enum DisplayOp : int {
    OP_METRIX_LIN = 35, OP_METRIX_EXP = 36, OP_TAG = 37, OP_ALEA = 38, OP_ALEA_TERMINATE = 39, OP_ZOOM = 40,
    OP_ZOOM_BMP = 41, OP_MASK = 51, OP_MASK_FRAMES = 52, OP_GAUGE_H = 53, OP_GAUGE_V = 54, OP_GAUGE_DELETE = 55,
    OP_GAUGE_TRACK_BAR = 56, OP_READ_METRIX_VALUE = 86,
};

enum SceneOp : int {
    OP_DISPLAY = 57, OP_DISPLAY_STRETCH = 58, OP_DISPLAY_ZOOM = 59, OP_SHOW_MASK = 60, OP_HIDE_MASK = 61,
    OP_CLEAR_ALL_AVI = 62, OP_CLEAR_ALL_BMP = 63, OP_CLEAR_ALL_MASK = 64, OP_SUSPEND = 65, OP_CURSOR = 66,
    OP_HIDE_CURSOR = 67, OP_SHOW_CURSOR = 68, OP_CLIP_CURSOR = 69, OP_FREE_CURSOR = 70, OP_CURSOR_POS = 71,
    OP_PLAY = 72, OP_SYNC = 73, OP_EXIT = 74, OP_DIALOG_BOX = 75, OP_DIALOG_BOX_AT = 76, OP_READ_MESSAGE = 77,
    OP_READ_MESSAGE_FROM = 78, OP_CALL = 79, OP_CALL_BACK = 80, OP_TIMER = 83, OP_REFRESH = 84, OP_SWAP = 85,
    OP_BMP_EXIST = 87,
};
// clang-format on

enum Keyword : int {
    KW_IF = 1000,
    KW_CASE = 1006,
    KW_END_CASE = 1007,
    KW_LOOP = 1008,
    KW_END_LOOP = 1009,
    KW_SYNC_LOOP = 1010,
    KW_END_SYNC_LOOP = 1011,
    KW_GOTO = 1012,
    KW_TAG_ENTETE = 1014,
    KW_TAG_EPITETE = 1015,
    KW_SYMBOL = 1016,
    KW_NUMLINE = 1018,
};

}  // namespace script
