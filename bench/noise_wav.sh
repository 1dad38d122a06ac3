# Sourced by the bench scripts: noise_wav FILE SECONDS writes that many seconds of 16-bit stereo
# noise at 48 kHz: a WAV header, then random bytes limited to 0..63, so every sample lies between
# 0 and about half of full scale.
noise_wav() {
    bytes=$(($2 * 48000 * 4))
    le32() { printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
    {
        printf 'RIFF'; le32 $((36 + bytes)); printf 'WAVEfmt '; le32 16
        printf '\001\000\002\000'; le32 48000; le32 192000; printf '\004\000\020\000'
        printf 'data'; le32 "$bytes"
        head -c "$bytes" /dev/urandom | tr '\200-\377' '\000-\177' | tr '\100-\177' '\000-\077'
    } > "$1"
}
