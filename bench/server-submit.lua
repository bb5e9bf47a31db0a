-- wrk: every request POSTs the ten-minute run started at another second of the day, so that
-- each is a run of its own that the server plays and records (86400 of them; each thread
-- counts through a part of the day of its own).
local threads = 0

setup = function(thread)
  thread:set("first", threads * 20000)
  threads = threads + 1
end

local body = nil
local count = 0

init = function(args)
  local file = assert(io.open(args[1], "r"))
  body = file:read("*a")
  file:close()
  count = first
end

request = function()
  count = count + 1
  local s = count % 86400
  local clock = string.format("%02d:%02d:%02d", math.floor(s / 3600), math.floor(s / 60) % 60, s % 60)
  local replay = body:gsub("%-%-clock [0-9:]+", "--clock " .. clock, 1)
  return wrk.format("POST", "/api/runs", {["Content-Type"] = "text/plain"}, replay)
end
