-- Shared by the session scripts: the dummy engine, the plug-in on the track, its parameters and
-- latency, and a result file the driver reads. The driver's settings come as the global `config`.
io.stdout:setvbuf ("no")

function start_engine ()
	local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
	assert (backend and not backend:isnil (), "the dummy audio backend is missing")
	backend:set_device_name ("Silence")
	backend:set_sample_rate (config.rate)
	backend:set_buffer_size (config.block)
	assert (AudioEngine:start (false) == 0, "the dummy audio backend does not start")
end

-- The plug-in's input controls, in the host's order: index, control port and label.
function plugin_controls (plugin)
	local list = {}
	for i = 0, plugin:parameter_count () - 1 do
		local port, ok = plugin:nth_parameter (i, true)
		if plugin:parameter_is_input (port) and plugin:parameter_is_control (port) then
			list[#list + 1] = { port = port, label = plugin:parameter_label (port) }
		end
	end
	return list
end

function write_parameters (path, proc)
	local plugin = proc:to_insert ():plugin (0)
	local file = assert (io.open (path, "w"))
	for _, c in ipairs (plugin_controls (plugin)) do
		local value = ARDOUR.LuaAPI.get_processor_param (proc, c.port, true)
		file:write (string.format ("%d\t%s\t%.17g\n", c.port, c.label, value))
	end
	file:close ()
end

-- Latency settles after the plug-in reports a change and the session recomputes its routes.
function settled_latency (track, proc)
	local deadline = ARDOUR.LuaAPI.monotonic_time () + 10 * 1000 * 1000
	local plugin, route
	repeat
		plugin = proc:to_latent ():effective_latency ()
		route = track:signal_latency ()
		if plugin == config.latency and route == config.latency then
			break
		end
		ARDOUR.LuaAPI.usleep (20000)
	until ARDOUR.LuaAPI.monotonic_time () > deadline
	return plugin, route
end

function write_result (pairs_list)
	local file = assert (io.open (config.result, "w"))
	for _, kv in ipairs (pairs_list) do
		file:write (kv[1] .. "\t" .. tostring (kv[2]) .. "\n")
	end
	file:close ()
end

-- Runs `main`, then lets every session object go before the session closes (the tool crashes when
-- its collector frees them later), then reports a failure.
function run (main)
	local ok, err = pcall (main)
	collectgarbage ()
	collectgarbage ()
	if Session then
		close_session ()
	end
	if not ok then
		error (err, 0)
	end
end
