// The more-games list `moreMc`: ten games of one category, picked at random from the
// promotion server's feed, each shown as its icon with its title; a tap opens the game's
// store page and reports the click to the server.
#pragma once

#include "engine/core/clip.h"
#include "extras/Feed.h"
#include "play/PlayScreen.h"

#include <cstdint>
#include <string>
#include <vector>

class MoreGames : public eng::Clip, public Catalogue {
  public:
    MoreGames();
    ~MoreGames() override;

    void Main() override;   // fill the list for the play screen's chosen category
    void remove() override; // empty it, abandoning whatever is still on its way

    using Entry = FeedEntry;
    // Position 0 of each list is an empty placeholder: entries start at 1.
    std::vector<Entry> entries, picked;
    std::vector<std::shared_ptr<eng::Container>> holders;
    std::vector<std::shared_ptr<eng::DisplayObject>> labels;
    int FimgInd = 1;

  private:
    void feedArrived(const std::string& xml, const std::string& category);
    void getRandomNum();
    void loadIcon();
    void iconArrived(const std::string& bytes);
    void selectImage(int slot);
    void sendMyScore(int slot);
    void cancelRequests();
    eng::Container* slot(int k) const;
    uint64_t request_ = 0;
    uint64_t fill_ = 0; // which fill answers belong to; a new fill or an empty drops the old
};
