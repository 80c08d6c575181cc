/*
 * Reads a resource script token by token and turns each statement into a binary resource. parse()
 * calls statement() until the input ends, and statement() picks a reader by the type keyword. The
 * readers for dialogs and menus build a tree that a build_ function serializes, while icons,
 * bitmaps and raw data come from files. Finished resources pass through add(), which refuses a
 * second one of the same type and name; strings are held in m_strings until the end, since one
 * block can draw on several tables. Numbers go through Evaluator, with lookup() resolving symbols
 * from the lexer's defines. Errors go to fail(), and the code after such a call relies on it not
 * returning.
 */
#include "ResourceScript.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Expression.h"
#include "Symbols.h"
#include "Text.h"

namespace rc {

namespace {

// RT_ICON and RT_CURSOR hold the single images, under ids that icon() hands out; the two group
// types carry the name the script gave and list those images.
constexpr uint16_t RT_BITMAP = 2;
constexpr uint16_t RT_CURSOR = 1;
constexpr uint16_t RT_ICON = 3;
constexpr uint16_t RT_MENU = 4;
constexpr uint16_t RT_DIALOG = 5;
constexpr uint16_t RT_STRING = 6;
constexpr uint16_t RT_GROUP_CURSOR = 12;
constexpr uint16_t RT_GROUP_ICON = 14;

// The style bits that this code adds by itself. WS_CAPTION contains the WS_BORDER bit, so a dialog
// with a caption has a border too.
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_GROUP = 0x00020000;
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t DS_SETFONT = 0x0040;

// Lets Evaluator read straight from the lexer. It keeps no token of its own, so whatever the
// evaluator has only peeked at is still there for the expect() or accept() that follows the
// expression.
class LexerStream : public TokenStream {
public:
  explicit LexerStream(Lexer& lexer) : m_lexer(lexer) {}
  const Token& peek() override { return m_lexer.peek(); }
  Token next() override { return m_lexer.next(); }

private:
  Lexer& m_lexer;
};

ResourceKey number_key(uint16_t n)
{
  ResourceKey k;
  k.is_number = true;
  k.number = n;
  return k;
}

// Resource compilers store names upper-cased; only ASCII letters change, and the trail byte of
// a GBK character is never taken for a letter.
std::string upper_name(const std::string& gbk)
{
  // Bytes are handled in pairs once a lead byte (0x81 to 0xFE) is seen. In the pair 0x81 0x61 the
  // second byte equals 'a' but is copied as it is; upper-casing it would make another character.
  std::string out;
  for (size_t i = 0; i < gbk.size(); ++i) {
    // The unsigned type matters twice: the range test below needs values above 0x7F, and toupper
    // is undefined for negative arguments other than EOF.
    uint8_t c = uint8_t(gbk[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < gbk.size()) {
      out.push_back(char(c));
      out.push_back(gbk[++i]);
      continue;
    }
    out.push_back(char(std::toupper(c)));
  }
  return out;
}

struct ClassAtom {
  const char* name;
  uint16_t atom;
};
// The window classes that a dialog template names by a number instead of a string.
const ClassAtom kClassAtoms[] = {{"BUTTON", 0x80},  {"EDIT", 0x81},      {"STATIC", 0x82},
                                 {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};

// Finds the atom of a predefined class, ignoring ASCII case. On false, atom is left untouched and
// the caller decides whether another class name is allowed.
bool class_atom(const std::string& name, uint16_t& atom)
{
  for (const ClassAtom& c : kClassAtoms) {
    if (name.size() == std::strlen(c.name) && upper_name(name) == c.name) {
      atom = c.atom;
      return true;
    }
  }
  return false;
}

// A statement's default style (besides WS_CHILD | WS_VISIBLE, which every control gets) is what a
// control without a style list gets. With a list, the statement's own type and its window styles
// stay and the list adds to them or takes them away with NOT (scripts write `NOT WS_BORDER` on an
// EDITTEXT and `NOT WS_GROUP` on an LTEXT for that reason); only where the default names a class
// type that the list chooses itself (a combo box's CBS_SIMPLE) does the list replace the default.
enum class Listed { AddsToDefault, ReplacesDefault };
// One control statement: its class atom, the style it has on top of WS_CHILD | WS_VISIBLE, and
// whether a text or ordinal comes before the id. control() uses has_text to know which token to
// read first, so a wrong value there makes the whole statement misparse.
struct ControlKind {
  const char* keyword;
  uint16_t atom;
  uint32_t style;
  bool has_text;
  Listed listed = Listed::AddsToDefault;
};
// The low bits of each style are the class's own type, the WS_ bits are window styles. LTEXT
// without a list thus ends up as 0x50020000: 0x50000000 for child and visible, plus WS_GROUP.
const ControlKind kControls[] = {
    {"LTEXT", 0x82, 0x0 | WS_GROUP, true},
    {"RTEXT", 0x82, 0x2 | WS_GROUP, true},
    {"CTEXT", 0x82, 0x1 | WS_GROUP, true},
    {"PUSHBUTTON", 0x80, 0x0 | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", 0x80, 0x1 | WS_TABSTOP, true},
    {"PUSHBOX", 0x80, 0xA | WS_TABSTOP, true},
    {"GROUPBOX", 0x80, 0x7, true},
    {"CHECKBOX", 0x80, 0x2 | WS_TABSTOP, true},
    {"AUTOCHECKBOX", 0x80, 0x3 | WS_TABSTOP, true},
    {"RADIOBUTTON", 0x80, 0x4 | WS_TABSTOP, true},
    {"AUTORADIOBUTTON", 0x80, 0x9 | WS_TABSTOP, true},
    {"STATE3", 0x80, 0x5 | WS_TABSTOP, true},
    {"AUTO3STATE", 0x80, 0x6 | WS_TABSTOP, true},
    {"EDITTEXT", 0x81, 0x0 | WS_BORDER | WS_TABSTOP, false},
    {"COMBOBOX", 0x85, 0x1 | WS_TABSTOP, false, Listed::ReplacesDefault},
    {"LISTBOX", 0x83, 0x1 | WS_BORDER, false},
    {"SCROLLBAR", 0x84, 0x0, false},
};

// These words are still accepted in scripts but have no effect here: skip_memory_options() reads
// them and drops them.
bool is_memory_option(const Token& t)
{
  static const char* const options[] = {"PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED",    "DISCARDABLE",
                                        "PURE",    "IMPURE",     "SHARED",   "NONSHARED"};
  for (const char* o : options)
    if (t.is_keyword(o))
      return true;
  return false;
}

// Directories and other special entries do not count, so the search in read_data_file() moves on
// past them.
bool file_exists(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A Windows-style relative path resolved under `folder`: each part as written, or else the
// first entry of the folder that matches it ignoring ASCII case.
std::string resolve_path(const std::string& folder, const std::string& relative)
{
  std::string path = folder;
  size_t start = 0;
  // When the last part is taken, end is relative.size() and start becomes one more than that,
  // which ends the loop.
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos)
      end = relative.size();
    std::string part = relative.substr(start, end - start);
    start = end + 1;
    // Doubled slashes and "." parts add nothing to the path.
    if (part.empty() || part == ".")
      continue;
    std::string exact = path + "/" + part;
    struct stat st;
    // The exact spelling is tried first, so that of two entries differing only in case the one the
    // script names is chosen.
    if (stat(exact.c_str(), &st) == 0) {
      path = exact;
      continue;
    }
    DIR* dir = opendir(path.c_str());
    std::string found;
    if (dir) {
      while (dirent* e = readdir(dir)) {
        if (strcasecmp(e->d_name, part.c_str()) == 0) {
          found = e->d_name;
          break;
        }
      }
      closedir(dir);
    }
    path += "/" + (found.empty() ? part : found);
  }
  return path;
}

std::string folder_of(const std::string& path)
{
  size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

}  // namespace

// Statements first, string blocks last: a block can be built only when every STRINGTABLE has been
// read. The blocks therefore follow all other resources, in ascending order.
void ResourceScript::parse()
{
  while (m_lexer.peek().kind != TokenKind::End)
    statement();
  // String tables: one block of 16 for every id / 16 that has a string.
  std::map<uint16_t, std::array<std::optional<std::u16string>, 16>> blocks;
  std::map<uint16_t, Location> first_line;
  for (const auto& [id, entry] : m_strings) {
    // Blocks count from 1. Id 17 goes to block 17 / 16 + 1 = 2, slot 17 % 16 = 1; id 0 goes to
    // block 1, slot 0. Slots without a string stay empty optionals.
    uint16_t block = uint16_t(id / 16 + 1);
    blocks[block][id % 16] = entry.first;
    // emplace keeps the location already stored, so a block is reported at the first of its
    // strings met here.
    first_line.emplace(block, entry.second);
  }
  for (const auto& [block, strings] : blocks)
    add(number_key(RT_STRING), number_key(block), build_string_block(strings), first_line[block]);
}

// Reads one top-level statement. Words that begin a statement without a name are tested first, so
// they cannot serve as resource names; after that come a name, a type and the type's own body.
void ResourceScript::statement()
{
  Token t = m_lexer.next();
  if (t.is_keyword("STRINGTABLE")) {
    string_table();
    return;
  }
  // Language, version and characteristics are parsed only to get past them; their values are
  // dropped.
  if (t.is_keyword("LANGUAGE")) {
    number();
    expect(",", "LANGUAGE");
    number();
    return;
  }
  if (t.is_keyword("VERSION") || t.is_keyword("CHARACTERISTICS")) {
    number();
    return;
  }
  if (t.kind == TokenKind::Punct)
    fail(t.where, "unexpected '%s'", t.text.c_str());
  ResourceKey name = resource_name(t);
  Token type = m_lexer.next();
  if (type.kind == TokenKind::End)
    fail(type.where, "a resource name at the end of the file without a type");
  // Type keywords are compared before any symbol lookup, so a define with the same spelling does
  // not change what they mean. A quoted type is not a keyword: "BITMAP" in quotes becomes a type
  // of that name.
  if (type.is_keyword("DIALOGEX") || type.is_keyword("DIALOG")) {
    dialog(name, type.is_keyword("DIALOGEX"), t.where);
  } else if (type.is_keyword("MENU")) {
    menu(name, t.where);
  } else if (type.is_keyword("ICON")) {
    icon(name, t.where, false);
  } else if (type.is_keyword("CURSOR")) {
    icon(name, t.where, true);
  } else if (type.is_keyword("BITMAP")) {
    file_resource(number_key(RT_BITMAP), name, t.where);
  } else if (type.is_keyword("MENUEX") || type.is_keyword("ACCELERATORS") || type.is_keyword("VERSIONINFO") ||
             type.is_keyword("DLGINIT") || type.is_keyword("TOOLBAR") || type.is_keyword("FONT") ||
             type.is_keyword("MESSAGETABLE") || type.is_keyword("HTML")) {
    fail(type.where, "%s resources are not supported", type.text.c_str());
  } else if (type.is_keyword("RCDATA")) {
    file_resource(number_key(10), name, t.where);
  } else if (type.kind == TokenKind::Number) {
    if (type.number < 1 || type.number > 0xFFFF)
      fail(type.where, "resource type %lld out of range", (long long)type.number);
    file_resource(number_key(uint16_t(type.number)), name, t.where);
  } else if (type.kind == TokenKind::Identifier || type.kind == TokenKind::String) {
    int64_t value = 0;
    ResourceKey key;
    // A symbol with a value gives a numeric type, any other word a named one. Type 0 is refused,
    // whereas resource_name() accepts 0 as an id.
    if (type.kind == TokenKind::Identifier && lookup(type, value)) {
      if (value < 1 || value > 0xFFFF)
        fail(type.where, "resource type %lld out of range", (long long)value);
      key = number_key(uint16_t(value));
    } else {
      if (type.text.empty())
        fail(type.where, "an empty resource type");
      key.name = upper_name(type.text);
    }
    file_resource(key, name, t.where);
  } else {
    fail(type.where, "expected a resource type after the name");
  }
}

// Turns a token into a key: a number or defined symbol becomes an id from 0 to 0xFFFF, anything
// else an upper-cased name. A misspelt symbol therefore raises no error here but makes a named
// resource.
ResourceKey ResourceScript::resource_name(const Token& t)
{
  ResourceKey key;
  int64_t value = 0;
  if (t.kind == TokenKind::Number) {
    value = t.number;
  } else if (t.kind == TokenKind::Identifier && lookup(t, value)) {
    // A symbol of the header: the resource has that id.
  } else if (t.kind == TokenKind::Identifier || t.kind == TokenKind::String) {
    // A name that no header defines is a named resource, as resource compilers have it.
    if (t.text.empty())
      fail(t.where, "an empty resource name");
    key.name = upper_name(t.text);
    return key;
  } else {
    fail(t.where, "expected a resource name or id");
  }
  if (value < 0 || value > 0xFFFF)
    fail(t.where, "resource id %lld out of range", (long long)value);
  return number_key(uint16_t(value));
}

// Has to run before file_name(), which would otherwise take a word such as DISCARDABLE for an
// unquoted file name.
void ResourceScript::skip_memory_options()
{
  while (is_memory_option(m_lexer.peek()))
    m_lexer.next();
}

// A quoted name is one string token; an unquoted one is read raw from the start of the peeked
// token, because the tokenizer would split it at dots and slashes. BEGIN and the end of the file
// are tested beforehand, since raw_word() would treat BEGIN as a name.
Token ResourceScript::file_name()
{
  if (m_lexer.peek().kind == TokenKind::String)
    return m_lexer.next();
  if (m_lexer.peek().is_keyword("BEGIN") || m_lexer.peek().is("{"))
    fail(m_lexer.peek().where, "data blocks are not supported: name a file");
  if (m_lexer.peek().kind == TokenKind::End)
    fail(m_lexer.peek().where, "expected a file name, found the end of the file");
  return m_lexer.raw_word();
}

// Finds and reads the file a statement names, stores the path used in path_out and records it in
// m_data_files. The host bytes are used because the GBK text would not match the names on disk.
Bytes ResourceScript::read_data_file(const Token& name, std::string& path_out)
{
  std::string relative = name.host;
  for (char& c : relative)
    if (c == '\\')
      c = '/';
  if (relative.empty())
    fail(name.where, "an empty file name");
  std::vector<std::string> folders;
  if (relative[0] == '/') {
    // An empty folder marks an absolute path, which is opened as written, without the
    // case-insensitive matching.
    folders.push_back("");
  } else {
    // Names are relative to the file that contains the statement, which may be an include, and not
    // to the top script. The include folders follow in their given order and the first regular
    // file found wins.
    folders.push_back(folder_of(name.where.file));
    for (const std::string& dir : m_lexer.include_dirs())
      folders.push_back(dir);
  }
  for (const std::string& folder : folders) {
    std::string path = folder.empty() ? relative : resolve_path(folder, relative);
    if (!file_exists(path))
      continue;
    // A file that exists but cannot be opened is an error; the search does not go on to a later
    // folder, where it might pick up a different file of the same name.
    std::ifstream in(path, std::ios::binary);
    if (!in)
      fail(name.where, "cannot read file '%s'", path.c_str());
    std::ostringstream data;
    data << in.rdbuf();
    std::string s = data.str();
    path_out = path;
    m_data_files.push_back(path);
    return Bytes(s.begin(), s.end());
  }
  fail(name.where, "cannot open file '%s'", name.host.c_str());
}

// One file becomes one resource, stored byte for byte except for bitmaps. The test is on the type
// number, so a script that writes type 2 gets the same conversion as one that writes BITMAP.
void ResourceScript::file_resource(const ResourceKey& type, const ResourceKey& name, const Location& where)
{
  skip_memory_options();
  Token file = file_name();
  std::string path;
  Bytes data = read_data_file(file, path);
  if (type.is_number && type.number == RT_BITMAP) {
    Bytes bitmap;
    std::string error;
    if (!bitmap_from_file(data, bitmap, error))
      fail(file.where, "'%s': %s", path.c_str(), error.c_str());
    data = std::move(bitmap);
  }
  add(type, name, std::move(data), where);
}

// Splits an icon or cursor file into one resource for each image plus a group under the script's
// name. Only the group can be named in a script; the image ids are made up here.
void ResourceScript::icon(const ResourceKey& name, const Location& where, bool cursor)
{
  skip_memory_options();
  Token file = file_name();
  std::string path;
  Bytes data = read_data_file(file, path);
  std::vector<IconImage> images;
  Bytes group;
  std::string error;
  // A reference to the member, so that ids keep counting across files. If the counter is 1 and a
  // file holds three images, the next file starts at 4. Icons and cursors are different types and
  // count separately.
  uint16_t& next_id = cursor ? m_next_cursor_id : m_next_icon_id;
  if (!(cursor ? split_cursor : split_icon)(data, next_id, images, group, error))
    fail(file.where, "'%s': %s", path.c_str(), error.c_str());
  next_id = uint16_t(next_id + images.size());
  for (IconImage& image : images)
    add(number_key(cursor ? RT_CURSOR : RT_ICON), number_key(image.id), std::move(image.bytes), where);
  add(number_key(cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON), name, std::move(group), where);
}

// The single way into m_resources. Order of calls is order of output, and a type and name pair may
// occur once; the generated icon images and string blocks are checked like the rest.
void ResourceScript::add(ResourceKey type, ResourceKey name, Bytes bytes, const Location& where)
{
  // The pair holds copies, so m_seen keeps its key although type and name are moved into the
  // resource below.
  auto key = std::make_pair(type, name);
  auto earlier = m_seen.find(key);
  if (earlier != m_seen.end())
    fail(where, "duplicate resource (the first is at %s:%d)", earlier->second.file.c_str(), earlier->second.line);
  m_seen.emplace(key, where);
  m_resources.push_back(Resource{std::move(type), std::move(name), std::move(bytes), where});
}

// ---- Dialogs ------------------------------------------------------------------------------

void ResourceScript::dialog(const ResourceKey& name, bool extended, const Location& where)
{
  skip_memory_options();
  Dialog d;
  d.extended = extended;
  d.x = coordinate();
  expect(",", "the dialog's position");
  d.y = coordinate();
  expect(",", "the dialog's position");
  d.cx = coordinate();
  expect(",", "the dialog's size");
  d.cy = coordinate();
  // The help id exists only in the extended form. In a plain DIALOG the comma is left unread and
  // the option loop rejects it.
  if (extended && accept(","))
    d.help_id = uint32_t(number());
  uint32_t style = WS_POPUP | WS_BORDER | WS_SYSMENU;
  bool caption = false;
  bool styled = false;
  bool font = false;
  for (;;) {
    const Token& t = m_lexer.peek();
    if (t.is_keyword("BEGIN") || t.is("{"))
      break;
    Token option = m_lexer.next();
    if (option.is_keyword("STYLE")) {
      // The local variable hides the method of the same name, hence this->. The list starts from
      // 0, so a STYLE statement drops the default completely.
      style = uint32_t(this->style(0));
      styled = true;
    } else if (option.is_keyword("EXSTYLE")) {
      d.ex_style = uint32_t(this->style(0));
    } else if (option.is_keyword("CAPTION")) {
      d.caption = string_literal("CAPTION");
      caption = true;
    } else if (option.is_keyword("FONT")) {
      int64_t size = number();
      if (size < 0 || size > 0xFFFF)
        fail(option.where, "font size out of range");
      d.point_size = uint16_t(size);
      expect(",", "FONT");
      d.face = string_literal("FONT");
      // Weight, italic and character set are nested because each can be given only when the one
      // before it is.
      if (accept(",")) {
        if (!extended)
          fail(option.where, "weight, italic and character set are for DIALOGEX only");
        d.weight = word("the font weight");
        if (accept(",")) {
          int64_t italic = number();
          d.italic = italic ? 1 : 0;
          if (accept(",")) {
            int64_t charset = number();
            if (charset < 0 || charset > 255)
              fail(option.where, "character set out of range");
            d.charset = uint8_t(charset);
          }
        }
      }
      font = true;
    } else if (option.is_keyword("MENU")) {
      d.menu = name_or_ordinal_of_statement();
    } else if (option.is_keyword("CLASS")) {
      d.window_class = name_or_ordinal_of_statement();
    } else if (option.is_keyword("LANGUAGE")) {
      number();
      expect(",", "LANGUAGE");
      number();
    } else if (option.is_keyword("VERSION") || option.is_keyword("CHARACTERISTICS")) {
      number();
    } else if (option.kind == TokenKind::End) {
      fail(option.where, "the dialog has no BEGIN");
    } else {
      fail(option.where, "unknown dialog option '%s'", option.text.c_str());
    }
  }
  // A caption gives the default style its title bar; a STYLE statement is taken as written.
  if (caption && !styled)
    style |= WS_CAPTION;
  // Set even when STYLE was written without it, because this bit announces the font fields in the
  // template. A dialog with CAPTION and FONT but no STYLE gets 0x80880000 | 0x00C00000 | 0x40 =
  // 0x80C80040.
  if (font)
    style |= DS_SETFONT;
  d.style = style;
  m_lexer.next();  // BEGIN
  while (!at_end_keyword()) {
    Token keyword = m_lexer.next();
    if (keyword.kind == TokenKind::End)
      fail(keyword.where, "the dialog has no END");
    control(d, keyword);
  }
  m_lexer.next();  // END
  if (d.controls.size() > 0xFFFF)
    fail(where, "too many controls");
  add(number_key(RT_DIALOG), name, build_dialog(d), where);
}

// Reads one control whose keyword has already been consumed. There are three layouts: CONTROL,
// which spells out class and style and puts the style before the rectangle; ICON, whose size is
// optional; and the statements in kControls, which share one order.
void ResourceScript::control(Dialog& d, const Token& keyword)
{
  DialogControl c;
  // The optional tail after a style: an extended style, then a help id. Each is read only after
  // its comma, so a statement may stop at either point.
  auto finish = [&](bool allow_help) {
    if (accept(",")) {
      c.ex_style = uint32_t(style(0));
      if (allow_help && accept(",")) {
        if (!d.extended)
          fail(keyword.where, "a help id is for DIALOGEX only");
        c.help_id = uint32_t(number());
      }
    }
  };
  auto id = [&]() {
    int64_t value = number();
    // Extended dialogs take 32-bit ids, plain ones 16-bit. Negative values are allowed for the
    // customary -1, which is stored as 0xFFFFFFFF.
    if (value < -0x80000000ll || value > 0xFFFFFFFFll || (!d.extended && (value < -0x8000 || value > 0xFFFF)))
      fail(keyword.where, "control id %lld out of range", (long long)value);
    c.id = uint32_t(value);
  };
  auto rectangle = [&]() {
    c.x = coordinate();
    expect(",", keyword.text.c_str());
    c.y = coordinate();
    expect(",", keyword.text.c_str());
    c.cx = coordinate();
    expect(",", keyword.text.c_str());
    c.cy = coordinate();
  };
  if (keyword.is_keyword("CONTROL")) {
    c.title = text_or_ordinal();
    expect(",", "CONTROL");
    id();
    expect(",", "CONTROL");
    Token cls = m_lexer.next();
    uint16_t atom = 0;
    // The predefined classes may be written quoted or bare. Any other class must be a quoted
    // string, so an unknown bare word is an error and not a class name.
    if ((cls.kind == TokenKind::Identifier || cls.kind == TokenKind::String) && class_atom(cls.text, atom))
      c.window_class = NameOrOrdinal::number(atom);
    else if (cls.kind == TokenKind::String && !cls.wide.empty())
      c.window_class = NameOrOrdinal::string(cls.wide);
    else
      fail(cls.where, "unknown control class '%s'", cls.text.c_str());
    expect(",", "CONTROL");
    // The control starts as a visible child, and the list can take that away: NOT WS_VISIBLE
    // leaves 0x40000000.
    c.style = uint32_t(style(WS_CHILD | WS_VISIBLE));
    expect(",", "CONTROL");
    rectangle();
    finish(true);
  } else if (keyword.is_keyword("ICON")) {
    c.title = text_or_ordinal();
    expect(",", "ICON");
    id();
    expect(",", "ICON");
    c.x = coordinate();
    expect(",", "ICON");
    c.y = coordinate();
    c.window_class = NameOrOrdinal::number(0x82);
    c.style = WS_CHILD | WS_VISIBLE | 0x3;  // SS_ICON
    if (accept(",")) {
      c.cx = coordinate();
      expect(",", "ICON");
      c.cy = coordinate();
      if (accept(",")) {
        // The style follows the size, so an ICON statement that gives a style must give width and
        // height first.
        c.style = uint32_t(style(c.style));
        finish(true);
      }
    }
  } else {
    const ControlKind* kind = nullptr;
    for (const ControlKind& k : kControls)
      if (keyword.is_keyword(k.keyword))
        kind = &k;
    if (!kind) {
      if (keyword.kind == TokenKind::Identifier)
        fail(keyword.where, "unknown control '%s'", keyword.text.c_str());
      fail(keyword.where, "expected a control statement");
    }
    c.window_class = NameOrOrdinal::number(kind->atom);
    if (kind->has_text) {
      c.title = text_or_ordinal();
      expect(",", keyword.text.c_str());
    } else {
      c.title = NameOrOrdinal::string({});
    }
    id();
    expect(",", keyword.text.c_str());
    rectangle();
    c.style = WS_CHILD | WS_VISIBLE | kind->style;
    if (accept(",")) {
      // EDITTEXT starts its list from 0x50810000, and NOT WS_BORDER makes that 0x50010000.
      // COMBOBOX starts from 0x50000000, losing both its type bit and WS_TABSTOP, so the list must
      // name them if they are wanted.
      if (kind->listed == Listed::ReplacesDefault)
        c.style = WS_CHILD | WS_VISIBLE;
      c.style = uint32_t(style(c.style));
      finish(true);
    }
  }
  d.controls.push_back(std::move(c));
}

// ---- Menus --------------------------------------------------------------------------------

void ResourceScript::menu(const ResourceKey& name, const Location& where)
{
  skip_memory_options();
  std::vector<MenuItem> items;
  menu_items(items, 0);
  if (items.empty())
    fail(where, "an empty menu");
  add(number_key(RT_MENU), name, build_menu(items), where);
}

// Reads one BEGIN ... END level and calls itself for each POPUP. An item is appended only once it
// is complete, with its children already inside.
void ResourceScript::menu_items(std::vector<MenuItem>& items, int depth)
{
  // The top level is depth 0, so 17 levels are accepted. The limit keeps a runaway script from
  // exhausting the stack.
  if (depth > 16)
    fail(m_lexer.peek().where, "menus nested too deeply");
  expect_begin("MENU");
  while (!at_end_keyword()) {
    Token t = m_lexer.next();
    MenuItem item;
    if (t.is_keyword("MENUITEM")) {
      // A separator has no text, id or options: the item keeps the defaults of MenuItem.
      if (m_lexer.peek().is_keyword("SEPARATOR")) {
        m_lexer.next();
      } else {
        item.text = string_literal("MENUITEM");
        expect(",", "MENUITEM");
        item.id = word("the menu item id");
        item.flags = menu_options();
      }
    } else if (t.is_keyword("POPUP")) {
      item.popup = true;
      item.text = string_literal("POPUP");
      item.flags = menu_options();
      menu_items(item.items, depth + 1);
      if (item.items.empty())
        fail(t.where, "an empty POPUP");
    } else if (t.kind == TokenKind::End) {
      fail(t.where, "the menu has no END");
    } else {
      fail(t.where, "expected MENUITEM or POPUP, found '%s'", t.text.c_str());
    }
    items.push_back(std::move(item));
  }
  m_lexer.next();  // END
}

// Collects option words until one is not known, and leaves that token for the caller. Commas
// between options may be missing, but a comma must be followed by an option: ", GRAYED CHECKED"
// gives 0x0001 | 0x0008 = 0x0009.
uint16_t ResourceScript::menu_options()
{
  static const std::pair<const char*, uint16_t> options[] = {{"GRAYED", 0x0001},    {"INACTIVE", 0x0002},
                                                             {"CHECKED", 0x0008},   {"MENUBARBREAK", 0x0020},
                                                             {"MENUBREAK", 0x0040}, {"HELP", 0x4000}};
  uint16_t flags = 0;
  for (;;) {
    bool comma = false;
    if (m_lexer.peek().is(",")) {
      m_lexer.next();
      comma = true;
    }
    const Token& t = m_lexer.peek();
    bool known = false;
    for (const auto& [word, flag] : options) {
      if (t.is_keyword(word)) {
        flags |= flag;
        known = true;
      }
    }
    if (!known) {
      if (comma)
        fail(t.where, "unknown menu option '%s'", t.text.c_str());
      return flags;
    }
    m_lexer.next();
  }
}

// ---- String tables ------------------------------------------------------------------------

void ResourceScript::string_table()
{
  skip_memory_options();
  while (m_lexer.peek().is_keyword("LANGUAGE") || m_lexer.peek().is_keyword("VERSION") ||
         m_lexer.peek().is_keyword("CHARACTERISTICS")) {
    bool language = m_lexer.next().is_keyword("LANGUAGE");
    number();
    if (language) {
      expect(",", "LANGUAGE");
      number();
    }
  }
  expect_begin("STRINGTABLE");
  while (!at_end_keyword()) {
    Location where = m_lexer.peek().where;
    if (m_lexer.peek().kind == TokenKind::End)
      fail(where, "the string table has no END");
    // A negative id wraps to 16 bits, so -1 is string 65535. The comma after the id is optional.
    uint16_t id = word("the string id");
    accept(",");
    std::u16string text = string_literal("a string table entry");
    auto earlier = m_strings.find(id);
    if (earlier != m_strings.end())
      fail(where, "string %u is defined twice (first at line %d)", unsigned(id), earlier->second.second.line);
    m_strings.emplace(id, std::make_pair(std::move(text), where));
  }
  m_lexer.next();  // END
}

// ---- Tokens and expressions ---------------------------------------------------------------

bool ResourceScript::lookup(const Token& symbol, int64_t& value)
{
  auto found = m_lexer.defines().find(symbol.text);
  if (found != m_lexer.defines().end()) {
    // m_expanding holds the symbols being evaluated at this moment. With A defined as B and B as
    // A, the second visit to A is caught here instead of recursing without end.
    if (m_expanding.count(symbol.text))
      fail(symbol.where, "'%s' is defined in terms of itself", symbol.text.c_str());
    const Define& define = found->second;
    if (define.body.empty())
      fail(symbol.where, "'%s' is defined without a value", symbol.text.c_str());
    m_expanding.insert(symbol.text);
    TokenList body(define.body, define.where);
    // Symbols inside the body come back to lookup(). With BASE defined as 100 and ITEM as (BASE +
    // 1), ITEM is 101.
    Evaluator e(body, Evaluator::Mode::Script, [this](const Token& s, int64_t& v) { return lookup(s, v); });
    value = e.expression();
    // The whole body must be one expression; tokens left over mean that the define is something
    // other than a number.
    if (!body.at_end())
      fail(define.where, "the value of '%s' is not a number", symbol.text.c_str());
    m_expanding.erase(symbol.text);
    return true;
  }
  return lookup_builtin(symbol.text, value);
}

// Reads a constant expression, not just a literal, and leaves the token after it for the caller.
int64_t ResourceScript::number()
{
  LexerStream stream(m_lexer);
  Evaluator e(stream, Evaluator::Mode::Script, [this](const Token& s, int64_t& v) { return lookup(s, v); });
  return e.expression();
}

// Reads a style list on top of initial. The result is cut to 32 bits and returned as a
// non-negative number, so WS_POPUP is 0x80000000 and not a negative value, and callers can narrow
// it without loss.
int64_t ResourceScript::style(int64_t initial)
{
  LexerStream stream(m_lexer);
  Evaluator e(stream, Evaluator::Mode::Script, [this](const Token& s, int64_t& v) { return lookup(s, v); });
  return int64_t(uint32_t(uint64_t(e.style(initial))));
}

int16_t ResourceScript::coordinate()
{
  // Taken before the expression is read, since afterwards the lexer already stands on the next
  // token.
  Location where = m_lexer.peek().where;
  int64_t v = number();
  if (v < -32768 || v > 32767)
    fail(where, "coordinate %lld out of range", (long long)v);
  return int16_t(v);
}

// Accepts the signed and the unsigned 16-bit range together, so -1 and 65535 give the same word.
// what names the value in the error.
uint16_t ResourceScript::word(const char* what)
{
  Location where = m_lexer.peek().where;
  int64_t v = number();
  if (v < -32768 || v > 65535)
    fail(where, "%s %lld out of range", what, (long long)v);
  return uint16_t(v);
}

std::u16string ResourceScript::string_literal(const char* what)
{
  Token t = m_lexer.next();
  if (t.kind != TokenKind::String)
    fail(t.where, "expected a string for %s", what);
  std::u16string text = t.wide;
  while (m_lexer.peek().kind == TokenKind::String)  // adjacent literals join
    text += m_lexer.next().wide;
  return text;
}

// A string is a control's text; anything else is evaluated as a number from 0 to 0xFFFF that names
// a resource, as for the image of an ICON.
NameOrOrdinal ResourceScript::text_or_ordinal()
{
  if (m_lexer.peek().kind == TokenKind::String)
    return NameOrOrdinal::string(string_literal("a control's text"));
  int64_t v = number();
  if (v < 0 || v > 0xFFFF)
    fail(m_lexer.peek().where, "resource id %lld out of range", (long long)v);
  return NameOrOrdinal::number(uint16_t(v));
}

// The operand of a dialog's MENU or CLASS. A quoted string keeps its case; a bare word goes
// through resource_name(), so it becomes an ordinal if it is a defined symbol and an upper-cased
// name otherwise.
NameOrOrdinal ResourceScript::name_or_ordinal_of_statement()
{
  Token t = m_lexer.next();
  if (t.kind == TokenKind::String)
    return NameOrOrdinal::string(t.wide);
  ResourceKey key = resource_name(t);
  if (key.is_number)
    return NameOrOrdinal::number(key.number);
  std::u16string text;
  // Keys hold GBK bytes, while a dialog template needs UTF-16.
  if (!gbk_to_utf16(key.name, text))
    fail(t.where, "the name is not valid GBK text");
  return NameOrOrdinal::string(text);
}

void ResourceScript::expect(const char* punct, const char* context)
{
  Token t = m_lexer.next();
  if (!t.is(punct)) {
    if (t.kind == TokenKind::End)
      fail(t.where, "expected '%s' in %s, found the end of the file", punct, context);
    // A string's text is GBK bytes, which do not belong in a message, so only its kind is
    // reported.
    fail(t.where, "expected '%s' in %s, found '%s'", punct, context,
         t.kind == TokenKind::String ? "a string" : t.text.c_str());
  }
}

// Consumes the token only when it matches, which is what makes optional parts possible.
bool ResourceScript::accept(const char* punct)
{
  if (!m_lexer.peek().is(punct))
    return false;
  m_lexer.next();
  return true;
}

void ResourceScript::expect_begin(const char* context)
{
  Token t = m_lexer.next();
  if (!t.is_keyword("BEGIN") && !t.is("{"))
    fail(t.where, "expected BEGIN in %s", context);
}

// Only looks; the caller consumes the token after its loop. It is false at the end of the file
// too, so each loop has to test for End itself or it would never finish.
bool ResourceScript::at_end_keyword()
{
  const Token& t = m_lexer.peek();
  return t.is_keyword("END") || t.is("}");
}

}  // namespace rc
