// Helpers the object and scene-wide commands share.
#pragma once

#include <string>
#include <string_view>

#include "engine/script_run.h"

namespace script {

// Appends the slot to the kind's animated list unless it is listed already.
void AddAnimated(TVTE& vte, int kind, int index);
void RemoveAnimated(TVTE& vte, int kind, int index);
// Shows the background again where the object was last drawn.
void EraseObject(TVTE& vte, Sprite& object);
// Erases, destroys and unregisters the object in that slot, with its gauge.
void DestroyObject(TVTE& vte, int kind, int index, bool erase);
// "BMP\<name>.BMP", "AVI\<name>.AVI".
std::string PicturePath(std::string_view name);
std::string VideoPath(std::string_view name);
// "MSG\<Language>\<Directory><name>.MSG".
std::string CataloguePath(std::string_view name);
// Gauge position of the Bmp slot, or -1.
int GaugeOf(const TVTE& vte, int index);
void DeleteGauge(TVTE& vte, int position);

// Numeric displays, masks, zoom, gauges, Tag and ReadMetrixValue; any other opcode (Random,
// Random(n), FadeTo, FadeBack) is read and left without effect.
void RunDisplayCommand(TVTE& vte, const DecodedInstruction& in, int index, Sprite& object);
// Registers a new object's id: error 13 for an id in use, error 8 for a full kind; -1 then.
int RegisterNewObject(TVTE& vte, const DecodedInstruction& in);
// The object commands that make their object.
void CreateBitmapObject(TVTE& vte, const DecodedInstruction& in);
void CreateVideoObject(TVTE& vte, const DecodedInstruction& in);
void PlayInPlayer(TVTE& vte, const DecodedInstruction& in);

}  // namespace script
