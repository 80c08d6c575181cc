// The parser of resource scripts: it reads the statements of the script (DIALOGEX and DIALOG with
// their controls, MENU, BITMAP, ICON, STRINGTABLE, user-defined types such as "sound" that name
// a file, LANGUAGE) and turns each into the binary resources that Windows would hold for it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Formats.h"
#include "Lexer.h"

namespace rc {

// A resource's type or name as registered: an id, or a GBK text upper-cased as resource
// compilers store names.
struct ResourceKey {
  bool is_number = false;
  uint16_t number = 0;
  std::string name;

  bool operator<(const ResourceKey& o) const
  {
    return is_number != o.is_number ? is_number : (is_number ? number < o.number : name < o.name);
  }
  bool operator==(const ResourceKey& o) const
  {
    return is_number == o.is_number && number == o.number && name == o.name;
  }
};

struct Resource {
  ResourceKey type;
  ResourceKey name;
  Bytes bytes;
  Location where;
};

class ResourceScript {
public:
  explicit ResourceScript(Lexer& lexer) : m_lexer(lexer) {}

  void parse();

  const std::vector<Resource>& resources() const { return m_resources; }
  // The files that resources were read from (pictures, icons, sounds).
  const std::vector<std::string>& data_files() const { return m_data_files; }

private:
  void statement();
  ResourceKey resource_name(const Token& t);
  void skip_memory_options();
  Bytes read_data_file(const Token& where_token, std::string& path_out);
  Token file_name();

  void dialog(const ResourceKey& name, bool extended, const Location& where);
  void control(Dialog& dialog, const Token& keyword);
  void menu(const ResourceKey& name, const Location& where);
  void menu_items(std::vector<MenuItem>& items, int depth);
  uint16_t menu_options();
  void string_table();
  // ICON or CURSOR: the file split into its images and their directory.
  void icon(const ResourceKey& name, const Location& where, bool cursor);
  void file_resource(const ResourceKey& type, const ResourceKey& name, const Location& where);

  void add(ResourceKey type, ResourceKey name, Bytes bytes, const Location& where);

  // Expressions over the lexer.
  int64_t number();
  int64_t style(int64_t initial);
  int16_t coordinate();
  uint16_t word(const char* what);
  bool lookup(const Token& symbol, int64_t& value);
  std::u16string string_literal(const char* what);
  NameOrOrdinal text_or_ordinal();
  NameOrOrdinal name_or_ordinal_of_statement();
  void expect(const char* punct, const char* context);
  bool accept(const char* punct);
  void expect_begin(const char* context);
  bool at_end_keyword();

  Lexer& m_lexer;
  std::vector<Resource> m_resources;
  std::map<std::pair<ResourceKey, ResourceKey>, Location> m_seen;
  std::map<uint16_t, std::pair<std::u16string, Location>> m_strings;
  std::vector<std::string> m_data_files;
  std::set<std::string> m_expanding;
  uint16_t m_next_icon_id = 1;
  uint16_t m_next_cursor_id = 1;
};

}  // namespace rc
