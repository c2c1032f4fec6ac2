// SPDX-License-Identifier: GPL-3.0-or-later
// Relays every whisper the bot gets to its owner, by whisper.

const OWNER = 'MyAccount';  // your own account's name

on('whisper', function (bot, user, text) {
  if (user.name.toLowerCase() === OWNER.toLowerCase()) return;
  bot.whisper(OWNER, `${user.name} whispered: ${text}`);
});
