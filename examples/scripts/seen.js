// SPDX-License-Identifier: GPL-3.0-or-later
// "seen": when the bot last saw a user, kept in the users database so that it
// survives restarts. ".seen NAME" answers; anyone with rank 1 or more may ask.

function remember(user, what) {
  storage.set('seen:' + user.name.toLowerCase(), { name: user.name, what: what, at: Date.now() });
}

on('join', (bot, user) => remember(user, 'joining ' + bot.channel));
on('leave', (bot, user) => remember(user, 'leaving ' + bot.channel));
on('talk', (bot, user, text) => remember(user, 'talking in ' + bot.channel));

commands.add('seen', 1, function (bot, user, args) {
  const name = args.trim().split(' ')[0];
  if (!name) return 'Usage: seen NAME';
  const seen = storage.get('seen:' + name.toLowerCase());
  if (!seen) return `I have not seen ${name}.`;
  const minutes = Math.round((Date.now() - seen.at) / 60000);
  return `${seen.name} was last seen ${seen.what}, ${minutes} minutes ago.`;
}, 'when NAME was last seen: seen NAME');
