// The game's few settings: servers and links. Built-in defaults, overridden by command-line
// flags (tests point them at a local server). There is no configuration file.
#pragma once

#include <string>

struct Settings {
    std::string probeUrl = "http://games.escaperoom.example/amfphp/gateway.php";
    std::string applistUrl = "http://games.escaperoom.example/ourapp_mobile.html";
    std::string storeUrl = "https://play.google.com/store/apps/details?id=example.manorescape";
    std::string ratingUrl = "https://play.google.com/store/apps/details?id=example.escaperoom";
    std::string promoServer = "http://promo.escaperoom.example";
    std::string videoId = "escaperoomwalkthrough";
    std::string videoPolicyHost = "http://video.escaperoom.example";
    std::string videoPlayerHost = "http://video.escaperoom.example";
    long httpTimeoutMs = 10000;
};

// The settings of this run.
Settings& settings();
