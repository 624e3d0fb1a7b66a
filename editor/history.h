#pragma once
// One undoable edit of the song. (Filled in with the editing engine.)

namespace orel {

struct editAction {};

}  // namespace orel
