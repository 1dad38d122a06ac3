-- Reopens the session, reads the plug-in's parameters and latency, and renders the track through
-- the plug-in (a bounce with processing, latency compensated) over the render's length; closes.
-- Not the session export: Ardour 7.3's export handler corrupts its heap in about one run of five,
-- with or without a plug-in on the track, in this tool and in ardour7-export alike.
dofile (arg[1])
dofile (config.common)

run (function ()
	start_engine ()
	assert (load_session (config.session_dir, config.session_name), "cannot open the session")
	local route = Session:route_by_name ("voice")
	assert (not route:isnil (), "the reopened session has no track \"voice\"")
	local track = route:to_track ()
	route = nil
	local proc = track:nth_plugin (0)
	assert (not proc:isnil (), "the reopened track has no plug-in")
	assert (proc:to_insert ():plugin (0):get_info ().path == config.module, "the reopened plug-in is another one")

	local plugin_latency, route_latency = settled_latency (track, proc)
	write_parameters (config.after, proc)

	local region = track:bounce_range (0, config.render_length, ARDOUR.InterThreadInfo (), proc, true, "render")
	assert (not region:isnil (), "the bounce rendered nothing")
	local sources = {}
	for name in region:to_audioregion ():master_source_names ():iter () do
		sources[#sources + 1] = name
	end
	local length = region:length ():samples ()
	region = nil
	write_result ({
		{ "plugin_latency", plugin_latency },
		{ "route_latency", route_latency },
		{ "render_length", length },
		{ "render_sources", table.concat (sources, "\t") },
	})
	proc = nil
	track = nil
end)
