/** Each channel's colour, as whole class names so the stylesheet keeps them. */
export const CHANNEL_COLOR_CLASS: Readonly<Record<string, string>> = {
  '1': 'bg-[#FFF93D]',
  '2': 'bg-[#FF6B6B]',
  '3': 'bg-[#FFA52E]',
  '4': 'bg-[#6BCB77]',
  '5': 'bg-[#4D96FF]',
  '6': 'bg-[#9D4EDD]',
  '7': 'bg-[#F72585]',
  '8': 'bg-[#00F1D4]',
  '9': 'bg-[#8FED99]',
};
