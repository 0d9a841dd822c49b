// Placeholder scanning and parameter lists.
#include "db/access/Param.h"

#include "app/Errors.h"
#include "app/StrUtil.h"
#include "db/access/SqlLexer.h"

namespace corvane {

namespace {

bool IsNameStart(char c) {
  // Digits are allowed as the first character, so ":1" is a placeholder named "1". Bytes at or
  // above 0x80 let UTF-8 names through one byte at a time.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// '$' and '#' may continue a name but never begin one.
bool IsNameChar(char c) { return IsNameStart(c) || c == '$' || c == '#'; }

// Statements whose text the server takes without binds.
bool TakesNoBinds(std::string_view firstWord) {
  static const char* const kWords[] = {"CREATE", "ALTER", "DROP", "TRUNCATE", "GRANT", "REVOKE",
                                       "COMMENT", "ANALYZE", "AUDIT", "NOAUDIT", "RENAME", "PURGE",
                                       "FLASHBACK", "ASSOCIATE", "DISASSOCIATE"};
  for (const char* w : kWords) {
    if (SameText(firstWord, w)) return true;
  }
  return false;
}

}  // namespace

TSqlParamLayout ScanSqlParams(std::string_view sql) {
  TSqlParamLayout layout;
  TSqlLexer lexer(sql);
  TSqlToken token;
  bool first = true;
  while (lexer.Next(token)) {
    if (first) {
      first = false;
      // Only the very first token decides. A statement that begins with one of these words returns
      // an empty layout, even if later text holds colons.
      if (token.Kind == TSqlTokenKind::Identifier && TakesNoBinds(token.Text)) return layout;
    }
    // Only a ':' symbol token counts, so any text the lexer reports as another kind is never
    // scanned for placeholders.
    if (token.Kind != TSqlTokenKind::Symbol || token.Text != ":") continue;
    size_t at = token.Offset;
    // In "a::int", the second colon follows a ':' and is skipped, while the first fails the next
    // check because ':' cannot start a name. In "x:y", the colon follows a name character and is
    // skipped.
    if (at > 0 && (IsNameChar(sql[at - 1]) || sql[at - 1] == ':')) continue;
    size_t end = at + 1;
    if (end >= sql.size() || !IsNameStart(sql[end])) continue;
    while (end < sql.size() && IsNameChar(sql[end])) ++end;
    // The name is read from the raw text. In "WHERE id = :id2 AND :ID2", the colon at 11 gives
    // "id2" (end 15). The colon at 20 gives "ID2", which matches by SameText, so both placeholders
    // point to parameter 0 and Names keeps the first spelling.
    std::string_view name = sql.substr(at + 1, end - at - 1);
    int index = -1;
    for (size_t i = 0; i < layout.Names.size(); ++i) {
      if (SameText(layout.Names[i], name)) {
        index = static_cast<int>(i);
        break;
      }
    }
    if (index < 0) {
      index = static_cast<int>(layout.Names.size());
      layout.Names.emplace_back(name);
    }
    // Length includes the colon ({11, 4, 0} above). The loop below then moves the lexer past end,
    // so the tokens of the name are not scanned again.
    layout.Placeholders.push_back({at, end - at, index});
    // Skip the tokens that make up the name.
    while (lexer.Position() < end && lexer.Next(token)) {
    }
  }
  return layout;
}

void TParam::LoadFromBytes(std::string_view bytes, TFieldType type) {
  type_ = type;
  // These four string types and the four text LOB types are stored as text. Every other type,
  // ftBytes and ftVarBytes included, is stored as a blob with its bytes unchanged.
  if (IsTextLobType(type) || type == ftString || type == ftFixedChar || type == ftWideString ||
      type == ftFixedWideChar) {
    value_.SetText(bytes);
  } else {
    value_.SetBlob(bytes);
  }
}

void TParam::LoadFromUtf16(std::string_view bytes, TFieldType type) {
  type_ = type;
  std::string& out = value_.TextBuffer();
  // Two UTF-16 bytes become at most two UTF-8 bytes below U+0800, and a four-byte surrogate pair
  // becomes four. Reserving the input size therefore covers such text without growing the buffer.
  out.reserve(bytes.size());
  AppendUtf16AsUtf8(bytes, false, out);
}

int TParams::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    // The first match wins; ScanSqlParams supplies names that are already unique without regard to
    // case.
    if (SameText(items_[i].Name(), name)) return static_cast<int>(i);
  }
  return -1;
}

TParam* TParams::Find(std::string_view name) {
  int i = IndexOf(name);
  // The pointer is into items_, so Reset invalidates it.
  return i < 0 ? nullptr : &items_[i];
}

TParam& TParams::ByName(std::string_view name) {
  int i = IndexOf(name);
  if (i < 0) throw EDatabaseError("Parameter '" + std::string(name) + "' not found");
  return items_[i];
}

// The new list is built apart from items_, because IndexOf still searches the old list. For
// example, old [a=1, b=2] with names [b, c] gives [b=2, c NULL], and a is dropped.
void TParams::Reset(const std::vector<std::string>& names) {
  std::vector<TParam> next;
  next.reserve(names.size());
  for (const std::string& name : names) {
    int old = IndexOf(name);
    if (old >= 0) {
      next.push_back(items_[old]);
    } else {
      next.emplace_back(name);
    }
  }
  // References and pointers from operator[], Find or ByName no longer point into the list after
  // this.
  items_ = std::move(next);
}

}  // namespace corvane
