// Placeholder until the client window can host benchmark bots.
#include "bot_host.h"

namespace bench {
std::unique_ptr<BotHost> makeWindowHost() { return nullptr; }
}  // namespace bench
