// SPDX-License-Identifier: GPL-3.0-or-later
// A dice roller: ".roll" rolls one six-sided die, ".roll 3d20" three of twenty sides.
// Anyone may use it (least rank 0), strangers too.

commands.add('roll', 0, function (bot, user, args) {
  const match = /^(\d{1,2})?d?(\d{1,3})?$/i.exec(args.trim());
  if (!match) return 'Usage: roll [COUNT]d[SIDES], as roll 2d6';
  const count = Math.max(1, Number(match[1] || 1));
  const sides = Math.max(2, Number(match[2] || 6));
  const rolls = [];
  for (let i = 0; i < count; i++) rolls.push(1 + Math.floor(Math.random() * sides));
  const total = rolls.reduce((a, b) => a + b, 0);
  return `${user.name || 'You'} rolled ${count}d${sides}: ${rolls.join(' ')} (total ${total})`;
}, 'rolls dice: roll [COUNT]d[SIDES]');
