-- A fresh session with a stereo track, the plug-in on it with the driver's settings, and a region
-- of the input's length whose files the driver fills with the input; saved and closed.
dofile (arg[1])
dofile (config.common)

run (function ()
	start_engine ()
	assert (create_session (config.session_dir, config.session_name, config.rate), "cannot create the session")
	local tracks = Session:new_audio_track (2, 2, nil, 1, "voice", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true)
	assert (tracks:size () == 1, "cannot add a track")
	local track = tracks:front ()
	tracks = nil

	local proc = ARDOUR.LuaAPI.new_plugin (Session, config.uid, ARDOUR.PluginType.VST3, "")
	assert (not proc:isnil (), "the session tool does not know the plug-in " .. config.uid)
	local module = proc:to_insert ():plugin (0):get_info ().path
	assert (module == config.module, "the session tool took the plug-in from " .. module)
	assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "cannot add the plug-in to the track")

	local ports = {}
	for _, c in ipairs (plugin_controls (proc:to_insert ():plugin (0))) do
		ports[c.label] = c.port
	end
	for _, s in ipairs (config.settings) do
		assert (ports[s.label], "the host shows no parameter " .. s.label)
		assert (ARDOUR.LuaAPI.set_processor_param (proc, ports[s.label], s.value), "cannot set " .. s.label)
	end
	local plugin_latency, route_latency = settled_latency (track, proc)
	write_parameters (config.before, proc)

	-- A silent region of the input's length, without the fades a new region has.
	local region = track:bounce_range (0, config.input_length, ARDOUR.InterThreadInfo (),
		ARDOUR.LuaAPI.nil_proc (), false, "input")
	assert (not region:isnil (), "cannot make the input region")
	region:to_audioregion ():set_fade_in_active (false)
	region:to_audioregion ():set_fade_out_active (false)
	local playlist = track:playlist ()
	playlist:add_region (region, Temporal.timepos_t (0), 1, false)
	local placed = 0
	for r in playlist:region_list ():iter () do
		r:to_audioregion ():set_fade_in_active (false)
		r:to_audioregion ():set_fade_out_active (false)
		placed = placed + 1
	end
	assert (placed == 1, "the playlist holds " .. placed .. " regions")
	local sources = {}
	for name in region:to_audioregion ():master_source_names ():iter () do
		sources[#sources + 1] = name
	end
	region = nil
	playlist = nil

	assert (Session:save_state ("", false, false, false, false, false) == 0, "cannot save the session")
	write_result ({
		{ "plugin_latency", plugin_latency },
		{ "route_latency", route_latency },
		{ "input_sources", table.concat (sources, "\t") },
	})
	proc = nil
	track = nil
end)
