// SPDX-License-Identifier: GPL-3.0-or-later
// Greets each user who joins, with a word for the game they come with.

const greetings = {
  STAR: 'Welcome, %s! En taro Adun.',
  SEXP: 'Welcome, %s! Brood War it is.',
  W2BN: 'Welcome, %s! Zug zug.',
  D2DV: 'Welcome, %s! Stay a while and listen.',
  D2XP: 'Welcome, %s! Stay a while and listen.',
  WAR3: 'Welcome, %s! For the Horde... or the Alliance.',
  W3XP: 'Welcome, %s! The Frozen Throne awaits.',
};

on('join', function (bot, user) {
  const greeting = greetings[user.product] || 'Welcome, %s!';
  bot.say(greeting.replace('%s', user.name));
});
