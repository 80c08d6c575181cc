/*
 * Turns the text of a recording into SentRecord values and looks in them for cards that reached a
 * receiver who may not see them. ReadRecording loads a file and passes its text to ParseRecording,
 * which keeps the lines that parse and reports the others. FindHandLeaks goes over the records
 * twice: the first pass learns which chair holds each card in each game, the second judges the
 * cards sent against that. Record order matters, because starts, throws, answers to watchers and
 * ends change what later records may show.
 */
#include "CardRecording.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "framework/protocol/GameCodes.h"
#include "framework/protocol/GameRecords.h"
#include "framework/protocol/RequestBodies.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "logic/GameRecords.h"

namespace testutil {

namespace {

// Two digits make one byte, so an odd length fails at once. strtol leaves end on the first
// character it cannot read: "0a" gives 10, while "0g" stops at the g and fails. After a failure
// out may hold the bytes before the bad pair.
bool ParseHex(const std::string& hex, std::vector<uint8_t>* out)
{
  if (hex.size() % 2)
    return false;
  out->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    char pair[3] = {hex[i], hex[i + 1], 0};
    char* end = nullptr;
    long v = strtol(pair, &end, 16);
    if (*end)
      return false;
    out->push_back(uint8_t(v));
  }
  return true;
}

bool IsCard(int id) { return id >= 0 && id < CARD_DECK_SIZE; }

// The table record inside a reply body, when the reply carries one.
bool TableRecordOf(const SentRecord& r, GameTableInfo* info)
{
  // An enter reply has its head and four PlayerInfo entries before the table record; a table info
  // reply starts with it.
  size_t at = 0;
  if (r.bReply && r.nCode == GR_GET_TABLE_INFO && r.nResult == GR_RESULT_OK)
    at = 0;
  else if (r.bReply && r.nCode == GR_ENTER_GAME && r.nResult == GR_RESULT_ENTER_OK_DATA)
    at = sizeof(EnterGameReplyHead) + 4 * sizeof(PlayerInfo);
  else
    return false;
  // as() fills a short body with zeros, and 0 is a valid card id, so a body that is cut or left
  // out has to be refused here.
  if (r.body.size() < at + sizeof(GameTableInfo))
    return false;
  *info = r.as<GameTableInfo>(at);
  return true;
}

// One game of one table: which chair each card belongs to.
struct Game {
  // Indexed by card id; -1 means no record has given the card to a chair yet.
  int owner[CARD_DECK_SIZE];
  Game()
  {
    for (int& o : owner)
      o = -1;
  }
};

}  // namespace

std::vector<SentRecord> ParseRecording(const std::string& text, std::vector<std::string>* errors)
{
  std::vector<SentRecord> out;
  std::istringstream in(text);
  std::string line;
  int nLine = 0;
  while (std::getline(in, line)) {
    // Counted before empty lines are skipped, so the number in an error matches the line in the
    // text.
    nLine++;
    if (line.empty())
      continue;
    std::istringstream words(line);
    SentRecord r;
    std::string conn, user, table, chair, look, kind, hex;
    int nLook = 0;
    // Labels and numbers alternate; a missing or non-numeric field puts the stream in a failed
    // state, which the test of words below picks up.
    words >> conn >> r.nConnection >> user >> r.nUserID >> table >> r.nTable >> chair >> r.nChair >> look >> nLook >>
        kind;
    bool ok = words && conn == "conn" && user == "user" && table == "table" && chair == "chair" && look == "look";
    r.bLookOn = nLook != 0;
    if (ok && kind == "reply") {
      std::string result;
      r.bReply = true;
      words >> r.nCode >> result >> r.nResult >> r.nLength;
      ok = words && result == "result";
    } else if (ok && kind == "notify") {
      words >> r.nCode >> r.nLength;
      ok = bool(words);
    } else {
      ok = false;
    }
    // The body is optional: without it the line still counts and nLength keeps the stated length.
    // A body that is there must decode to exactly nLength bytes, so a length of 4 needs 8 digits.
    if (ok && (words >> hex))
      ok = ParseHex(hex, &r.body) && r.body.size() == size_t(r.nLength);
    if (!ok) {
      errors->push_back("recording line " + std::to_string(nLine) + " does not parse: " + line.substr(0, 120));
      continue;
    }
    out.push_back(std::move(r));
  }
  return out;
}

// A path that cannot be opened gives empty text, hence no records and no entry in errors.
std::vector<SentRecord> ReadRecording(const std::string& path, std::vector<std::string>* errors)
{
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseRecording(ss.str(), errors);
}

// Two passes are needed because a card's owner may only become known from a later throw or end
// record than the one that showed the card.
std::vector<std::string> FindHandLeaks(const std::vector<SentRecord>& records)
{
  std::vector<std::string> leaks;
  // 1. The games: a table's game begins with its first start record after an end record; each
  // record sent to a seat of the table belongs to the game running then (-1: none yet).
  std::map<int, int> gameOf;  // table -> current game index
  std::map<int, bool> ended;  // table -> the last game ended
  std::vector<int> recordGame(records.size(), -1);
  std::map<std::pair<int, int>, Game> games;  // (table, game)
  // The first claim of a card fixes its owner. The same chair may claim it again, as the end
  // record does; another chair's claim is reported and leaves the first owner in place.
  auto claim = [&](Game& g, int card, int chair, const char* where) {
    if (!IsCard(card) || chair < 0 || chair > 3)
      return;
    if (g.owner[card] >= 0 && g.owner[card] != chair)
      leaks.push_back("card " + std::to_string(card) + " is given to chair " + std::to_string(g.owner[card]) +
                      " and to chair " + std::to_string(chair) + " (" + where + ")");
    else
      g.owner[card] = chair;
  };
  for (size_t i = 0; i < records.size(); i++) {
    const SentRecord& r = records[i];
    if (r.nTable < 0)
      continue;
    // Each connection gets its own start record, so only the first one after an end opens a new
    // game; the others find ended false and join it.
    if (!r.bReply && r.nCode == GN_GAME_START && (!gameOf.count(r.nTable) || ended[r.nTable])) {
      gameOf[r.nTable] = gameOf.count(r.nTable) ? gameOf[r.nTable] + 1 : 0;
      ended[r.nTable] = false;
    }
    // Records before a table's first start keep -1, and the second pass judges no cards in them.
    if (!gameOf.count(r.nTable))
      continue;
    recordGame[i] = gameOf[r.nTable];
    Game& g = games[{r.nTable, recordGame[i]}];
    GameTableInfo info;
    if (!r.bReply && r.nCode == GN_GAME_START && !r.bLookOn) {
      GameStartInfo s = r.as<GameStartInfo>();
      for (int id : s.nHand)
        claim(g, id, r.nChair, "start record");
    } else if (!r.bReply && r.nCode == GN_CARDS_THROWN) {
      CardsThrownNotify n = r.as<CardsThrownNotify>();
      for (int k = 0; k < n.nCount && k < 64; k++)
        claim(g, n.nCards[k], n.nChair, "throw");
    } else if (!r.bReply && r.nCode == GN_GAME_END) {
      GameEndInfo e = r.as<GameEndInfo>();
      for (int c = 0; c < 4; c++)
        for (int id : e.nHands[c])
          claim(g, id, c, "end record");
      // The end records for the other connections still fall in this game, since only a start
      // record moves the index on.
      ended[r.nTable] = true;
    } else if (TableRecordOf(r, &info) && !r.bLookOn) {
      for (int id : info.start.nHand)
        claim(g, id, r.nChair, "table record");
    }
  }

  // 2. Each card sent in a field that shows a hand, against what its receiver may see then.
  std::map<std::pair<int, int>, std::set<int>> thrown;  // (table, game) -> cards thrown so far
  std::map<std::pair<int, int>, bool> over;             // (table, game) -> laid open at the end
  std::map<int, std::set<int>> allowedFor;              // connection -> chairs it may watch
  for (size_t i = 0; i < records.size(); i++) {
    const SentRecord& r = records[i];
    // Handled before the game test, so an answer counts even with no game running. Permission is
    // kept per connection, not per game, and lasts until a refusal removes it.
    if (!r.bReply && r.nCode == GN_LOOK_CARDS_ANSWER) {
      LookCardsAnswerNotify n = r.as<LookCardsAnswerNotify>();
      if (n.bAllowed)
        allowedFor[r.nConnection].insert(n.nChair);
      else
        allowedFor[r.nConnection].erase(n.nChair);
    }
    if (recordGame[i] < 0)
      continue;
    std::pair<int, int> key = {r.nTable, recordGame[i]};
    const Game& g = games[key];
    std::string who = "connection " + std::to_string(r.nConnection) + " (user " + std::to_string(r.nUserID) +
                      (r.bLookOn ? ", watching chair " : ", chair ") + std::to_string(r.nChair) + ")";
    auto check = [&](int card, const char* field, bool bPartnerField) {
      // A thrown card or a finished game is open to everyone, so ownership no longer matters.
      if (!IsCard(card) || thrown[key].count(card) || over[key])
        return;
      int owner = g.owner[card];
      if (owner < 0)
        return;  // a card no hand of this game is known to hold: nothing to judge it by
      if (!r.bLookOn && owner == r.nChair)
        return;
      // A watcher's nChair is the chair it watches; it needs both that match and the permission
      // for it.
      if (r.bLookOn && owner == r.nChair && allowedFor[r.nConnection].count(owner))
        return;
      // Partners sit two chairs apart: chair 1 may see chair 3's cards, chair 3 those of chair 1.
      if (bPartnerField && !r.bLookOn && owner == (r.nChair + 2) % 4)
        return;
      leaks.push_back(who + " was sent card " + std::to_string(card) + " of chair " + std::to_string(owner) + " in " +
                      field + " (record " + std::to_string(i + 1) + ")");
    };
    GameTableInfo info;
    if (r.bReply) {
      if (TableRecordOf(r, &info)) {
        for (int id : info.start.nHand)
          check(id, "the table record's hand", false);
        // The range test comes first because nChair, -1 by default, is used as an index.
        bool bOwnEmpty = r.nChair >= 0 && r.nChair < 4 && info.nCardsLeft[r.nChair] == 0;
        for (int id : info.nPartnerCards)
          check(id, "the table record's partner cards", bOwnEmpty);
      } else if (r.nCode == GR_THROW_CARDS && r.nResult == GR_RESULT_THROW_RESELECT) {
        ThrowReselectReply s = r.as<ThrowReselectReply>();
        for (int k = 0; k < s.nCount && k < 64; k++)
          check(s.nCards[k], "a throw-again reply", false);
      }
      continue;
    }
    switch (r.nCode) {
    case GN_GAME_START: {
      GameStartInfo s = r.as<GameStartInfo>();
      for (int id : s.nHand)
        check(id, "the start record", false);
      break;
    }
    case GN_SHOW_CARDS: {
      ShowCardsNotify n = r.as<ShowCardsNotify>();
      for (int k = 0; k < n.nCount && k < THROW_CARDS_MAX; k++)
        check(n.nCards[k], "a shown hand", false);
      break;
    }
    case GN_CARDS_THROWN: {
      CardsThrownNotify n = r.as<CardsThrownNotify>();
      // From the first notification of a throw on, its cards are open to every connection for the
      // rest of this game.
      for (int k = 0; k < n.nCount && k < 64; k++)
        thrown[key].insert(n.nCards[k]);
      break;
    }
    case GN_REVEAL_CARDS: {
      // The end of the game lays the hands open, for everyone at once: the end record comes next.
      size_t k = i + 1;
      // Records of different connections are interleaved, so look for the next one sent to this
      // same connection.
      while (k < records.size() && records[k].nConnection != r.nConnection)
        k++;
      if (k == records.size() || records[k].bReply || records[k].nCode != GN_GAME_END)
        leaks.push_back(who + " was shown a hand laid open before the end (record " + std::to_string(i + 1) + ")");
      // Set even after a report, so a hand laid open too early gives one text per connection and
      // not one per card.
      over[key] = true;
      break;
    }
    case GN_GAME_END:
      over[key] = true;
      break;
    default:
      break;
    }
  }
  return leaks;
}

}  // namespace testutil
