// Where the voice's parameters go once their setter has clamped, stored and reported them.
#include "vornmatic.hpp"

namespace VORN {

using Voice = vornmatic<EXTERNALENGINE>;

void Voice::filter_freq_forward(number v) {
  filterFrequencyMath.base_set(convertToNormalizedParameterValue(0, v), currentTime);
}
void Voice::filter_resonance_forward(number v) {
  resonance = scale_01.map(v);
}
void Voice::filter_env_amt_forward(number v) {
  filterFrequencyMath.env_amount_set(v, currentTime);
}
void Voice::filter_lfo_amt_forward(number v) {
  filterFrequencyMath.lfo_amount_set(v, currentTime);
}
// The attack time is a signal: the envelope sees the new time from the event's sample on.
void Voice::amp_env_attack_forward(number v) {
  ampAttack.write(int64_t(sampleOffset), v, 0);
}
void Voice::mod_env_attack_forward(number v) {
  modAttack.write(int64_t(sampleOffset), v, 0);
}
void Voice::osc_pulse_amp_forward(number v) {
  slew3.slew_target_set(v, currentTime);
}
void Voice::osc_pulse_width_forward(number v) {
  pulseWidthMath.base_set(convertToNormalizedParameterValue(9, v), currentTime);
}
void Voice::osc_pw_env_amt_forward(number v) {
  pulseWidthMath.env_amount_set(v, currentTime);
}
void Voice::osc_pw_lfo_amt_forward(number v) {
  pulseWidthMath.lfo_amount_set(v, currentTime);
}
void Voice::osc_saw_amp_forward(number v) {
  slew2.slew_target_set(v, currentTime);
}
void Voice::osc_noise_amp_forward(number v) {
  slew1.slew_target_set(v, currentTime);
}
void Voice::lfo_shape_forward(number v) {
  lfoShape.shape_set(v, currentTime);
}
void Voice::lfo_freq_forward(number v) {
  lfoFrequencyMath.base_set(convertToNormalizedParameterValue(17, v), currentTime);
}
void Voice::lfo_freq_env_amt_forward(number v) {
  lfoFrequencyMath.env_amount_set(v, currentTime);
}
void Voice::amp_lfo_amt_forward(number v) {
  amplitudeLfoMath.amount_set(v, currentTime);
}
void Voice::amplitude_forward(number v) {
  slew.slew_target_set(v, currentTime);
}
void Voice::osc_pitch_forward(number v) {
  pitchOffsetMath.base_set(convertToNormalizedParameterValue(25, v), currentTime);
}
void Voice::osc_pitch_env_amt_forward(number v) {
  pitchOffsetMath.env_amount_set(convertToNormalizedParameterValue(26, v), currentTime);
}
void Voice::osc_pitch_lfo_amt_forward(number v) {
  pitchOffsetMath.lfo_amount_set(convertToNormalizedParameterValue(27, v), currentTime);
}
void Voice::glide_time_forward(number v) {
  glide.glide_time_set(v, currentTime);
}

// The slew time of the fourteen slews, in member order (nested ones at their section's place);
// no ramp starts or changes.
void Voice::send_01_input_number_set(number v) {
  slew3.slew_time_set(v, currentTime);
  pulseWidthMath.slew_time_set(v, currentTime);
  pitchOffsetMath.slew_time_set(v, currentTime);
  filterFrequencyMath.slew_time_set(v, currentTime);
  slew2.slew_time_set(v, currentTime);
  slew1.slew_time_set(v, currentTime);
  amplitudeLfoMath.slew_time_set(v, currentTime);
  slew.slew_time_set(v, currentTime);
}

}  // namespace VORN
