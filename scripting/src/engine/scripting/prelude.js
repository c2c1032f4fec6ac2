// SPDX-License-Identifier: GPL-3.0-or-later
// The API a user script sees, built around the host's natives before the
// script runs. The natives object is reachable only from these closures.
(function (native, global) {
  'use strict';
  const events = ['talk', 'emote', 'whisper', 'join', 'leave', 'user', 'flags', 'channel', 'info', 'error',
                  'loggedOn', 'disconnected', 'logonFailed', 'friend', 'clanMember', 'clanMotd', 'clanInvitation'];
  const handlers = Object.create(null);
  const bots = new Map();
  const timers = new Map();
  const commandHandlers = new Map();
  let nextTimer = 1;

  function text(value) { return value === undefined || value === null ? '' : String(value); }

  function show(value) {
    if (typeof value === 'string') return value;
    if (value instanceof Error) return String(value);
    try {
      const json = JSON.stringify(value);
      return json === undefined ? String(value) : json;
    } catch (e) {
      return String(value);
    }
  }

  function botOf(id) {
    let bot = bots.get(id);
    if (bot) return bot;
    bot = Object.freeze({
      get name() { return native.botName(id); },
      get channel() { return native.botChannel(id); },
      get isOperator() { return native.botIsOperator(id); },
      users() { return native.botUsers(id).map(u => userOf(u[0], u[1], u[2], u[3], u[4])); },
      say(message) { native.say(id, text(message)); },
      whisper(name, message) { native.whisper(id, text(name), text(message)); },
      kick(name, reason) { native.remove(id, false, text(name), text(reason)); },
      ban(name, reason) { native.remove(id, true, text(name), text(reason)); },
      command(line) { native.command(id, text(line)); },
      friends() { return native.botFriends(id); },
      clanMembers() { return native.botClanMembers(id); },
      get clan() { return native.botClan(id); },
      addFriend(name) { native.nameCall(id, 'bot.addFriend', text(name)); },
      removeFriend(name) { native.nameCall(id, 'bot.removeFriend', text(name)); },
      promoteFriend(name) { native.nameCall(id, 'bot.promoteFriend', text(name)); },
      setClanMotd(message) { native.setClanMotd(id, text(message)); },
      inviteToClan(name) { native.nameCall(id, 'bot.inviteToClan', text(name)); },
      removeClanMember(name) { native.nameCall(id, 'bot.removeClanMember', text(name)); },
      setClanRank(name, rank) {
        if (typeof rank !== 'number') throw new TypeError('bot.setClanRank: the rank must be a number');
        native.setClanRank(id, text(name), rank);
      },
      answerClanInvitation(invitation, accept) {
        if (typeof invitation !== 'number') throw new TypeError('bot.answerClanInvitation: the id must be a number');
        if (typeof accept !== 'boolean') throw new TypeError('bot.answerClanInvitation: accept must be true or false');
        native.answerClanInvitation(id, invitation, accept);
      },
    });
    bots.set(id, bot);
    return bot;
  }

  // A fresh object for each event.
  function userOf(name, product, flags, ping, description) {
    return { name, product, flags, ping, description };
  }

  function run(handler, args) {
    try {
      handler.apply(undefined, args);
    } catch (e) {
      native.problem(e);
    }
  }

  function schedule(fn, ms, args, repeat) {
    if (typeof fn !== 'function') throw new TypeError((repeat ? 'setInterval' : 'setTimeout') + ' needs a function');
    const id = nextTimer++;
    timers.set(id, { fn, args, repeat });
    native.startTimer(id, Number(ms) || 0, repeat);
    return id;
  }
  function cancel(id) {
    if (timers.delete(id)) native.stopTimer(id);
  }

  const api = {
    on(event, handler) {
      if (!events.includes(event)) throw new TypeError('on: no event "' + event + '" (events: ' + events.join(', ') + ')');
      if (typeof handler !== 'function') throw new TypeError('on: the handler must be a function');
      (handlers[event] || (handlers[event] = [])).push(handler);
      native.listen(event);
    },
    print(...values) { native.print(values.map(show).join(' ')); },
    setTimeout(fn, ms, ...args) { return schedule(fn, ms, args, false); },
    setInterval(fn, ms, ...args) { return schedule(fn, ms, args, true); },
    clearTimeout: cancel,
    clearInterval: cancel,
    storage: Object.freeze({
      get(key) {
        const json = native.storageGet(text(key));
        return json === undefined ? undefined : JSON.parse(json);
      },
      set(key, value) {
        if (value === undefined) return native.storageRemove(text(key));
        const json = JSON.stringify(value);
        if (json === undefined) throw new TypeError('storage.set: a ' + typeof value + ' cannot be kept');
        native.storageSet(text(key), json);
      },
      remove(key) { native.storageRemove(text(key)); },
    }),
    commands: Object.freeze({
      add(name, leastRank, handler, help) {
        if (typeof handler !== 'function') throw new TypeError('commands.add: the handler must be a function');
        const key = native.addCommand(text(name), Number(leastRank), text(help));
        commandHandlers.set(key, handler);
      },
    }),
  };
  for (const [name, value] of Object.entries(api)) {
    Object.defineProperty(global, name, { value, enumerable: true });
  }

  // What the host calls.
  return Object.freeze({
    user(event, id, name, product, flags, ping, description, message) {
      const list = handlers[event];
      if (!list) return;
      const bot = botOf(id);
      const user = userOf(name, product, flags, ping, description);
      // Handlers added meanwhile wait for the next event.
      for (let i = 0, n = list.length; i < n; i++) {
        try {
          list[i](bot, user, message);
        } catch (e) {
          native.problem(e);
        }
      }
    },
    plain(event, id, ...rest) {
      const list = handlers[event];
      if (!list) return;
      const args = [botOf(id), ...rest];
      for (const handler of list.slice()) run(handler, args);
    },
    timer(id) {
      const timer = timers.get(id);
      if (!timer) return;
      if (!timer.repeat) timers.delete(id);
      run(timer.fn, timer.args);
    },
    command(key, id, user, args) {
      const handler = commandHandlers.get(key);
      if (!handler) return undefined;
      try {
        const answer = handler(botOf(id), userOf(user[0], user[1], user[2], user[3], user[4]), args);
        return answer === undefined || answer === null ? undefined : String(answer);
      } catch (e) {
        native.problem(e);
        return undefined;
      }
    },
  });
})
