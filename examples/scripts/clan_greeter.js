// SPDX-License-Identifier: GPL-3.0-or-later
// Greets clan members in the channel as they come online: once each time a
// member goes from offline to online, not again as they move between channels
// and games.

on('clanMember', (bot, member) => {
  if (member.kind !== 'update') return;
  if (member.oldStatus !== 0 || member.status === 0) return;
  if (member.name.toLowerCase() === bot.name.toLowerCase() || !bot.channel) return;
  bot.say(`Welcome online, ${member.rankWord} ${member.name}!`);
});
