// The source of a target that only owns precompiled headers for others to reuse.
